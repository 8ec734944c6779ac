#pragma once

#include "views/event/export/ExportWriter.h"

namespace qvx::app {

// Exit code after the last write of a tool: 0 when everything was written or
// the reader downstream went away (EPIPE, a normal end of a pipe chain); else
// a message on standard error and -1 (a full disk, a broken file system).
int FinishOutput(const char* tool, ExportWriter& out);

// During the run: true when the output failed, so the loop stops early.
inline bool OutputBroken(const ExportWriter& out)
{
    return out.Failed();
}

} // namespace qvx::app

#include "tools/common/RecordInput.h"

namespace qvx::app {

// The end of an event loop: a warning for a truncated last event (the whole
// events before it were passed on), a message and -1 for a read error, then
// FinishOutput.
int FinishRun(const char* tool, const RecordInput& in, RecordInput::Status last, ExportWriter& out);

} // namespace qvx::app
