#pragma once
// The table debug of the viewers' scripts: output lines for the user (the data view's
// and the protocol view's "Lua debug output" window, a headless driver's standard
// error). The module writes to a process-wide sink that the host sets; without one the
// lines go nowhere.

#include <lua.hpp>

#include <string_view>

namespace qvx::app {

// Where debug output goes. Print gets the joined line as bytes (what the script made of
// it, not necessarily UTF-8); it is text, never a format. A sink may be called from any
// thread that runs a script (the protocol view's export), so it must be thread-safe.
// A sink must not throw; the module catches what it throws and drops the line.
class LuaDebugSink {
public:
    virtual ~LuaDebugSink() = default;
    virtual void Print(std::string_view line) = 0;
    virtual void Clear() = 0;
    // Identical consecutive lines shown once with a count.
    virtual void SetSummarize(bool on) = 0;
    // A "%H:%M:%S" time stamp before each line.
    virtual void SetTimePrompt(bool on) = 0;
};

// Sets the process-wide sink (null: none); the sink must outlive every script that may
// print. Returns the previous one.
LuaDebugSink* LuaSetDebugSink(LuaDebugSink* sink);
LuaDebugSink* LuaGetDebugSink();

// Replaces the global debug by {clear, print, resume, summarize, suspend, timeprompt}:
// print joins its arguments with a tab (booleans as true/false, strings and numbers as
// their text, anything else as nothing) and writes one line unless output is suspended;
// suspend/resume are process-wide and survive a new state; summarize and timeprompt act
// only when their last argument is a boolean.
void LuaOpenDebug(lua_State* L);

// The process-wide suspension of debug.print.
bool LuaDebugSuspended();
void LuaSetDebugSuspended(bool suspended);

// A sink that writes each line and a line end to standard error (headless drivers);
// clear, summarize and timeprompt do nothing there.
class StderrDebugSink final : public LuaDebugSink {
public:
    void Print(std::string_view line) override;
    void Clear() override {}
    void SetSummarize(bool) override {}
    void SetTimePrompt(bool) override {}
};

} // namespace qvx::app
