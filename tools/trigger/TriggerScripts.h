#pragma once
// The user's trigger script in three Lua states, one per kind of event it is handed:
// data of input A, data of input B and line states (with --sli the first takes every
// event). Each remembers the last event it was handed, from which dt is measured;
// `changed` compares with the last event handed to any of them.

#include "tools/trigger/TriggerInterpreter.h"

#include <string>
#include <vector>

namespace qvx::app::trigger {

class TriggerScripts {
public:
    TriggerScripts(const RecordValueSource& header, bool debug, bool singleInterpreter);

    enum class Opened { Ready, ScriptFailed, DefineFailed };

    // Loads the script into each state, then runs the define chunk there (when not
    // empty). Stops at the first state where either fails: ErrorText says why.
    Opened Open(const std::string& script, const std::string& chunkName, const std::string& define);

    // trigger(data, dt, dir, changed) in the state of the event's kind: 1 trigger,
    // 0 none, -1 error (ErrorText). The event becomes the last one handed either way.
    int Call(const LogEvent& event);

    // finalize() once in each state, input A, input B and the line states in this
    // order (with --sli too). Its result is unused; what comes back are the error
    // texts of the states where it failed, each different text once.
    std::vector<std::string> Finalize();

    const std::string& ErrorText() const { return *error_; }

private:
    // One state with the last event it was handed (type "no event" before the first).
    struct Reader {
        Reader(const RecordValueSource& header, bool debug);
        TriggerInterpreter interpreter;
        LogEvent last;
    };

    Reader& ReaderOf(const LogEvent& event);

    Reader inputA_;
    Reader inputB_;
    Reader lineStates_;
    bool single_;
    LogEvent lastHanded_; // the last event handed to any of them
    const std::string* error_;
};

} // namespace qvx::app::trigger
