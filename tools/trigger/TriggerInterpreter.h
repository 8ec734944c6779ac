#pragma once

#include "libqvxcommon/core/LogEvent.h"
#include "viewer/lua/HeaderValueSource.h"

#include <string>

struct lua_State;

namespace qvx::app {

using qvx::common::LogEvent;

// One Lua state running the user's trigger script. Every call into Lua runs
// under the interpreter's instruction budget, so a script that never returns
// fails with the budget error instead of hanging the chain.
class TriggerInterpreter {
public:
    TriggerInterpreter(const RecordValueSource& header, bool debugFlag);
    ~TriggerInterpreter();
    TriggerInterpreter(const TriggerInterpreter&) = delete;
    TriggerInterpreter& operator=(const TriggerInterpreter&) = delete;

    // Opens the host modules and runs the script's main chunk; chunkName names
    // the script in error messages. An empty script does not load.
    bool Open(const std::string& script, const std::string& chunkName);
    // Runs a chunk (the -D text); false with the error text kept.
    bool RunChunk(const std::string& chunk, const std::string& chunkName);
    // trigger(data, dt, dir, changed): 1 trigger, 0 none, -1 error (error text kept).
    int Call(const LogEvent& event, const LogEvent& slot, const LogEvent& last);
    // finalize() with no current event, its result unused; false when it failed
    // (error text kept). A script without finalize has nothing to fail.
    bool Finalize();

    bool IsLoaded() const { return loaded_; }
    const std::string& ErrorText() const { return error_; }

private:
    lua_State* L_;
    bool debug_;
    bool loaded_ = false;
    std::string error_;
};

} // namespace qvx::app
