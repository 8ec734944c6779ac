#pragma once
// Runs a page or a selection of the editor in a new Lua state of the editor's
// host set (no config module: a script cannot raise its instruction budget).
// What the script prints goes to the output sink, one call per print.

#include "libqvxcommon/core/LogInfo.h"
#include "libqvxcommon/ipc/SharedType.h"

#include <functional>
#include <string>

struct lua_State;

namespace qvx::editor {

class ScriptRunner {
public:
    using OutputSink = std::function<void(const std::string& line)>;

    explicit ScriptRunner(OutputSink sink);
    ~ScriptRunner();
    ScriptRunner(const ScriptRunner&) = delete;
    ScriptRunner& operator=(const ScriptRunner&) = delete;

    // "package.path" of every later run; empty keeps the library's own.
    void SetPackagePath(const std::string& path) { packagePath_ = path; }
    // The script's bytes as the control holds them; the chunk is named by its
    // text, so messages begin [string "..."]:line:. The state of the previous
    // run is closed first; this one stays open until the next.
    bool Run(const std::string& script, qvx::ipc::SharedType<qvx::common::LogInfo>* info);
    // Empty after a successful run, else the message of the last failure.
    const std::string& GetErrorText() const { return error_; }

    // The printed line: every argument's text (a string's or number's up to
    // its first NUL, "true" or "false"; nothing for other values) joined by
    // tabs. Called by the installed print.
    void Print(const std::string& line);

private:
    OutputSink sink_;
    lua_State* L_ = nullptr;
    std::string error_;
    std::string packagePath_;
};

} // namespace qvx::editor
