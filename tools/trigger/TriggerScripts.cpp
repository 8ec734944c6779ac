/*
 * Hands each event to one of three interpreters running the same script, together with two earlier
 * events: the last one that interpreter got and the last one handed out at all. Open comes first,
 * then Call for each event, then Finalize. error_ points at the text of the interpreter last
 * opened or called, so ErrorText follows it without a copy.
 */
#include "tools/trigger/TriggerScripts.h"

#include <algorithm>

namespace qvx::app::trigger {

using namespace qvx::common;

namespace {

LogEvent NoEvent()
{
    LogEvent event;
    event.SetType(EventNone);
    return event;
}

} // namespace

TriggerScripts::Reader::Reader(const RecordValueSource& header, bool debug)
    : interpreter(header, debug), last(NoEvent())
{
}

TriggerScripts::TriggerScripts(const RecordValueSource& header, bool debug, bool singleInterpreter)
    : inputA_(header, debug), inputB_(header, debug), lineStates_(header, debug), single_(singleInterpreter),
      lastHanded_(NoEvent()), error_(&inputA_.interpreter.ErrorText())
{
}

TriggerScripts::Opened TriggerScripts::Open(const std::string& script, const std::string& chunkName,
                                            const std::string& define)
{
    for (Reader* reader : {&inputA_, &inputB_, &lineStates_}) {
        TriggerInterpreter& interpreter = reader->interpreter;
        // Set before the script loads, so an early return leaves ErrorText on the state that
        // failed.
        error_ = &interpreter.ErrorText();
        if (!interpreter.Open(script, chunkName)) {
            return Opened::ScriptFailed;
        }
        if (!define.empty() && !interpreter.RunChunk(define, "=-D")) {
            return Opened::DefineFailed;
        }
    }
    error_ = &inputA_.interpreter.ErrorText();
    return Opened::Ready;
}

TriggerScripts::Reader& TriggerScripts::ReaderOf(const LogEvent& event)
{
    if (single_) {
        return inputA_;
    }
    switch (event.Type()) {
        case EventDataB: return inputB_;
        case EventLineState: return lineStates_;
        default: return inputA_;
    }
}

int TriggerScripts::Call(const LogEvent& event)
{
    Reader& reader = ReaderOf(event);
    // Both remembered events must be read before they are overwritten below. With A at 1 ms, B at
    // 2 ms and A at 5 ms, the third call gets the A at 1 ms as its slot and the B at 2 ms as last.
    const int result = reader.interpreter.Call(event, reader.last, lastHanded_);
    error_ = &reader.interpreter.ErrorText();
    reader.last = event;
    lastHanded_ = event;
    return result;
}

std::vector<std::string> TriggerScripts::Finalize()
{
    std::vector<std::string> errors;
    for (Reader* reader : {&inputA_, &inputB_, &lineStates_}) {
        TriggerInterpreter& interpreter = reader->interpreter;
        if (!interpreter.Finalize() &&
            std::find(errors.begin(), errors.end(), interpreter.ErrorText()) == errors.end()) {
            errors.push_back(interpreter.ErrorText());
        }
    }
    return errors;
}

} // namespace qvx::app::trigger
