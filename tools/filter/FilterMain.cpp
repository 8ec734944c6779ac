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

    RecordInput in(0);
    FdExportWriter out(1);
    in.SetBeforeWait([&out] { out.Flush(); });
    StreamStart start;
    if (ReadStreamStart(kTool, in, args, args.configPath, stderr, start) != 0)
        return -1;
    HeaderBlock header = PassedOnHeader(start);
    out.PutBytes(header.data(), header.size());

    PassFilter filter(args.mask, args.range);
    LogEvent raw;
    RecordInput::Status status;
    while ((status = in.Next(raw)) == RecordInput::Status::Event && !out.Failed()) {
        LogEvent event = TakeEvent(start, raw);
        if (filter.Pass(event))
            out.PutRaw(filter.Output(event));
    }
    return FinishRun(kTool, in, status, out);
}
