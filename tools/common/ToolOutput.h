#pragma once

#include "libqvxcommon/stream/RecordReader.h"
#include "libqvxcommon/stream/RecordWriter.h"

namespace qvx::app {

using qvx::common::FdExportWriter;
using qvx::common::RecordWriter;

// The end of a tool's event loop: a warning for a truncated last event (the
// whole events before it were passed on), a message and -1 for a read error or
// a failed output (a full disk; a reader that went away is a normal end of a
// pipe chain and gives 0). output: the writer's Finish().
int FinishRun(const char* tool, const qvx::common::RecordReader& in, const qvx::common::StreamResult& output);

} // namespace qvx::app
