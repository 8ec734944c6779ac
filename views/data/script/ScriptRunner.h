#pragma once

#include "libqvxcommon/core/LogInfo.h"
#include "libqvxcommon/ipc/SharedType.h"
#include "views/data/script/DataModule.h"

#include <cstddef>
#include <map>
#include <string>

struct lua_State;

namespace qvx::app::dataview {

// Where the script runs: per-view byte numbers (0-based), -1 for "none".
struct ScriptPlace {
    long long position = 0; // the byte under the cursor
    long long selectionStart = -1; // the selection's first and last byte of the view;
    long long selectionEnd = -1; // nil for both when either is negative
    long long firstShown = 0;
    long long lastShown = 0;
};

// The data view's one user script: loads its text into a fresh Lua state with the data
// view's host modules, calls its onchange(position, selectionStart, selectionEnd,
// firstShown, lastShown) with a fresh instruction budget, and turns what it returns
// into text pairs for the watch window; the colours it asks for through
// data.cursorcolours are kept for the dump. Errors (with the chunk name and line)
// stay in the error text for the frame; nothing a script does makes the runner fail.
//
// Used on the GUI thread only; the event array and record information passed to Run
// stay valid for the call.
class ScriptRunner {
public:
    using ResultMap = std::map<std::string, std::string>; // byte order of the names

    static constexpr int kLoaded = 0;
    static constexpr int kEmpty = 1;
    static constexpr int kFailed = 2;
    // Lua's messages start with this name, a colon, the line and a colon.
    static constexpr const char* kChunkName = "script";
    // A result bigger than this (names and values together) is an error.
    static constexpr std::size_t kMaxResultBytes = std::size_t{64} << 20;

    ScriptRunner();
    ~ScriptRunner();
    ScriptRunner(const ScriptRunner&) = delete;
    ScriptRunner& operator=(const ScriptRunner&) = delete;

    // The module search path that replaces package.path after every load; empty: Lua's.
    void SetPackagePath(const std::string& path) { packagePath_ = path; }
    const std::string& GetPackagePath() const { return packagePath_; }
    const std::string& GetErrorText() const { return errorText_; }
    void SetErrorText(const std::string& text) { errorText_ = text; }
    const ResultMap& Result() const { return result_; }
    const ColourTags& GetColourTags() const { return colourTags_; }
    int Status() const { return status_; }

    // kLoaded, kEmpty ("Empty script") or kFailed (a load error or an error of the main
    // chunk, the budget's included).
    int Load(const std::string& text);
    // False without a loaded script or on an error of onchange (the previous result
    // stays, the colour tags are empty).
    bool Run(const ScriptPlace& place, EventArray* events, qvx::ipc::SharedType<qvx::common::LogInfo>* info, int view);

private:
    void Close();
    bool Fail(const std::string& text);

    lua_State* L_ = nullptr;
    int status_ = kLoaded;
    std::string errorText_;
    std::string packagePath_;
    ResultMap result_;
    ColourTags colourTags_;
    DataScriptContext context_;
    std::uint32_t resetSeen_ = 0; // the record's reset counter at the last run
};

} // namespace qvx::app::dataview
