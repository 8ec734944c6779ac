// qvx_format: turns every event of the record stream on standard input into
// one row of text or binary columns, as the format string says.
#include "tools/common/StreamStart.h"
#include "tools/common/ToolMain.h"
#include "tools/common/ToolOutput.h"
#include "tools/format/CompileFormat.h"
#include "tools/format/FormatArgs.h"

#include <wx/init.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

using namespace qvx::app;

namespace {
const char* const kTool = "qvx_format";
}

int main(int argc, char** argv)
{
    // Day and month names follow the user's locale; numbers never do (they are
    // formatted without the C library's locale).
    std::setlocale(LC_ALL, "");
    wxInitializer wx;
    format::Args args(argc, argv);
    int code = StartTool(args);
    if (code != -2)
        return code;

    // Every message goes to standard error, never into the output.
    int fd = 1;
    if (!args.outputFile.empty()) {
        fd = ::open(args.outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (fd < 0) {
            std::fprintf(stderr, "Cannot open/access output file\n");
            std::fprintf(stderr, "%s: %s: %s\n", kTool, args.outputFile.c_str(), std::strerror(errno));
            return -1;
        }
    }
    int result;
    {
        FdExportWriter out(fd);
        RecordInput in(0);
        in.SetBeforeWait([&out] { out.Flush(); });
        StreamStart start;
        if (ReadStreamStart(kTool, in, args, stderr, start) != 0)
            return -1;

        ExportFormat rows("");
        if (!CompileFormat(args.format, args.lineFeed, rows)) {
            std::fprintf(stderr, "Invalid format parameter\n");
            return -1;
        }
        rows.SetStartTime(start.startTime);
        if (!args.signalNames.empty()) {
            std::vector<std::string> names = SplitText(args.signalNames, ',');
            while (names.size() <= 8)
                names.emplace_back();
            rows.SetSignalNames(names);
        }

        LogEvent raw;
        RecordInput::Status status;
        while ((status = in.Next(raw)) == RecordInput::Status::Event && !out.Failed()) {
            rows.SetEvent(TakeEvent(start, raw));
            WriteExportRow(out, rows);
        }
        result = FinishRun(kTool, in, status, out);
    }
    if (fd != 1 && ::close(fd) != 0 && result == 0) {
        std::fprintf(stderr, "%s: cannot write %s: %s\n", kTool, args.outputFile.c_str(), std::strerror(errno));
        result = -1;
    }
    return result;
}
