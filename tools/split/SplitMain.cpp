// qvx_split: cuts the record stream on standard input into record files by
// event count or by time slices, each file starting with the header block.
#include "tools/common/StreamStart.h"
#include "tools/common/ToolMain.h"
#include "tools/common/ToolOutput.h"
#include "tools/split/SplitArgs.h"
#include "tools/split/SplitFiles.h"

#include <wx/init.h>

#include <cstdio>

using namespace qvx::app;

namespace {
const char* const kTool = "qvx_split";
constexpr uint64_t kNsPerSecond = 1000000000u;
} // namespace

int main(int argc, char** argv)
{
    wxInitializer wx;
    split::Args args(argc, argv);
    int code = StartTool(args);
    if (code != -2)
        return code;

    RecordInput in(0);
    StreamStart start;
    if (ReadStreamStart(kTool, in, args, stdout, start) != 0)
        return -1;
    if (!args.configError.empty()) {
        ToolMessage(kTool, args.configError);
        return -1;
    }

    SplitNamer::Mode mode = SplitNamer::Alphabetic;
    std::string prefix = args.prefix;
    if (args.numericSuffix)
        mode = SplitNamer::Numeric;
    if (args.dateTimeSuffix) {
        mode = SplitNamer::DateTime;
        if (!args.prefixGiven)
            prefix.clear();
    }
    SplitFiles files(args.outputFolder, SplitNamer(prefix, mode, args.suffixLength), PassedOnHeader(start),
                     static_cast<uint32_t>(args.keepMaxFiles), args.IsVerbose());
    bool writeFailed = false;
    in.SetBeforeWait([&] { writeFailed = writeFailed || !files.Flush(); });

    const bool timeMode = args.splitTime != split::kNoTimeSplit;
    uint64_t boundary = 0;
    LogEvent raw;
    RecordInput::Status status = in.Next(raw);
    while (status == RecordInput::Status::Event && !writeFailed) {
        LogEvent event = TakeEvent(start, raw);
        uint64_t seconds = event.Timestamp() / kNsPerSecond;
        if (!files.IsOpen()) {
            if (!files.Open(start.startTime + seconds))
                return -1;
            if (timeMode)
                boundary += static_cast<uint64_t>(args.splitTime);
        }
        bool full = timeMode ? seconds >= boundary : files.EventsInFile() >= static_cast<uint32_t>(args.number);
        if (full) {
            if (!files.Close(timeMode))
                return -1;
            continue; // the same event opens the next file
        }
        files.Write(event);
        status = in.Next(raw);
    }
    if (writeFailed || (files.IsOpen() && !files.Close(false)))
        return -1;
    if (status == RecordInput::Status::Partial)
        ToolMessage(kTool, "warning: the input ended inside an event; that last partial event is dropped");
    if (status == RecordInput::Status::Error) {
        ToolMessage(kTool, "cannot read the input");
        return -1;
    }
    return 0;
}
