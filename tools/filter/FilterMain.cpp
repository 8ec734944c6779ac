// qvx_filter: passes the selected events of the record stream on standard
// input to standard output, header block first.
#include "tools/common/StreamStart.h"
#include "tools/common/ToolMain.h"
#include "tools/common/ToolOutput.h"
#include "tools/filter/FilterArgs.h"

#include <wx/init.h>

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

    RecordReader in(0);
    RecordWriter out(1);
    in.SetBeforeWait([&out] { out.Flush(); });
    if (ReadStreamStart(kTool, in, args, stderr) != 0)
        return -1;
    out.WriteHeader(in);

    PassFilter filter(args.mask, args.range);
    // Runs of events that pass unchanged go out straight from the input buffer.
    const bool copyRuns = filter.WritesUnchanged();
    const char* data = nullptr;
    std::size_t count = 0;
    while (in.Batch(data, count) == RecordReader::Status::Event && !out.Broken()) {
        if (copyRuns) {
            // Each run ends at an event that does not pass (already taken) or at the end.
            for (std::size_t i = 0; i < count;) {
                std::size_t run = filter.PassRun(data + i * sizeof(LogEvent), count - i);
                if (run > 0)
                    out.WriteEvents(data + i * sizeof(LogEvent), run);
                i += run + 1;
            }
            continue;
        }
        for (std::size_t i = 0; i < count; ++i) {
            LogEvent event = LogEvent::FromBytes(data + i * sizeof(LogEvent));
            if (filter.Pass(event))
                out.WriteEvent(filter.Output(event));
        }
    }
    return FinishRun(kTool, in, out.Finish());
}
