// qvx_split: cuts the record stream on standard input into record files by
// event count or by time slices, each file starting with the header block.
#include "tools/common/StreamStart.h"
#include "tools/common/ToolMain.h"
#include "tools/common/ToolOutput.h"
#include "tools/split/SplitArgs.h"
#include "tools/split/SplitFiles.h"
#include "tools/split/SplitSlicer.h"

#include <wx/init.h>

using namespace qvx::app;
using qvx::common::LogEvent;

namespace {
const char* const kTool = "qvx_split";
constexpr uint64_t kNsPerSecond = 1000000000u;
} // namespace

int main(int argc, char** argv)
{
    wxInitializer wx;
    split::Args args(argc, argv);
    // -2 means go on; any other value is the exit code.
    int code = StartTool(args);
    if (code != -2)
        return code;

    RecordReader in(0);
    if (ReadStreamStart(kTool, in, args, stdout) != 0)
        return -1;
    // A refused configuration value ends the run before any output file is created.
    if (!args.configError.empty()) {
        ToolMessage(kTool, args.configError);
        return -1;
    }

    SplitNamer::Mode mode = SplitNamer::Alphabetic;
    std::string prefix = args.prefix;
    if (args.numericSuffix)
        mode = SplitNamer::Numeric;
    // Tested last, so date/time wins over numeric. The default prefix is dropped, giving names
    // that start with the year instead of "x".
    if (args.dateTimeSuffix) {
        mode = SplitNamer::DateTime;
        if (!args.prefixGiven)
            prefix.clear();
    }
    SplitFiles files(args.outputFolder, SplitNamer(prefix, mode, args.suffixLength), in.PassedOnHeader(),
                     static_cast<uint32_t>(args.keepMaxFiles), args.IsVerbose());
    // The result of Flush is ignored here; the loops notice a failure through Broken().
    in.SetBeforeWait([&files] { files.Flush(); });
    // A time split takes precedence: args.number is then unused.
    SplitSlicer slicer = args.splitTime != split::kNoTimeSplit
        ? SplitSlicer::ByTime(static_cast<uint32_t>(args.splitTime))
        : SplitSlicer::ByCount(static_cast<uint32_t>(args.number));

    const uint64_t startTime = in.Header().StartTime();
    const char* data = nullptr;
    std::size_t count = 0;
    // Broken() is tested after Batch because waiting for input inside Batch can run the flush
    // above, which may fail.
    while (in.Batch(data, count) == RecordReader::Status::Event && !files.Broken()) {
        for (std::size_t i = 0; i < count && !files.Broken();) {
            const char* first = data + i * sizeof(LogEvent);
            SplitSlicer::Place place;
            // The run is the stretch of events that goes into one file. If Take returns 40 of 100,
            // the next round offers it the remaining 60.
            const std::size_t run = slicer.Take(first, count - i, place);
            if (place.newFile) {
                // The file is named after its first event: 2500000000 ns gives 2 s, added to the
                // start time of the record.
                const uint64_t seconds = LogEvent::FromBytes(first).Timestamp() / kNsPerSecond;
                if (!files.OpenNext(startTime + seconds, place.skipped))
                    return -1;
            }
            files.Write(first, run);
            i += run;
        }
    }
    // Needed besides the Close below: a failed Flush has already closed the file, so IsOpen() is
    // false by then.
    bool written = !files.Broken();
    if (files.IsOpen() && !files.Close())
        written = false;
    // SplitFiles has already reported its own write errors, so FinishRun gets a default result and
    // the failure only turns the exit code into -1.
    const int result = FinishRun(kTool, in, qvx::common::StreamResult{});
    return written ? result : -1;
}
