// qvx_filter: passes the selected events of the record stream on standard
// input to standard output, header block first.
#include "tools/common/StreamStart.h"
#include "tools/common/ToolMain.h"
#include "tools/common/ToolOutput.h"
#include "tools/filter/FilterArgs.h"

#include <wx/init.h>

#include <cstring>

using namespace qvx::app;

namespace {
const char* const kTool = "qvx_filter";
}

int main(int argc, char** argv)
{
    wxInitializer wx;
    filter::Args args(argc, argv);
    int code = StartTool(args);
    if (code != -2)
        return code;

    RecordInput in(0);
    FdExportWriter out(1);
    in.SetBeforeWait([&out] { out.Flush(); });
    StreamStart start;
    if (ReadStreamStart(kTool, in, args, args.configPath, stderr, start) != 0)
        return -1;
    HeaderBlock header = PassedOnHeader(start);
    out.PutBytes(header.data(), header.size());

    PassFilter filter(args.mask, args.range);
    // Runs of events that pass unchanged go out straight from the input buffer.
    const bool copyRuns = filter.WritesUnchanged() && !start.convertOldEvents;
    const char* data = nullptr;
    std::size_t count = 0;
    RecordInput::Status status;
    while ((status = in.Batch(data, count)) == RecordInput::Status::Event && !out.Failed()) {
        std::size_t runStart = 0;
        std::size_t runLength = 0;
        for (std::size_t i = 0; i < count; ++i) {
            LogEvent raw;
            std::memcpy(&raw, data + i * sizeof raw, sizeof raw);
            LogEvent event = TakeEvent(start, raw);
            bool pass = filter.Pass(event);
            if (pass && copyRuns) {
                if (runLength == 0)
                    runStart = i;
                ++runLength;
                continue;
            }
            if (runLength > 0) {
                out.PutLarge(data + runStart * sizeof raw, runLength * sizeof raw);
                runLength = 0;
            }
            if (pass)
                out.PutRaw(filter.Output(event));
        }
        if (runLength > 0)
            out.PutLarge(data + runStart * sizeof(LogEvent), runLength * sizeof(LogEvent));
    }
    return FinishRun(kTool, in, status, out);
}
