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

// The -o file, created or truncated; -1 after the messages.
int OpenOutputFile(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        std::fprintf(stderr, "Cannot open/access output file\n");
        std::fprintf(stderr, "%s: %s: %s\n", kTool, path.c_str(), std::strerror(errno));
    }
    return fd;
}

} // namespace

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

    // Every message goes to standard error, never into the output. The output
    // file is opened only after every check, so a refused run leaves it as it was.
    FdExportWriter out(args.outputFile.empty() ? 1 : -1);
    RecordReader in(0);
    in.SetBeforeWait([&out] { out.Flush(); });
    if (ReadStreamStart(kTool, in, args, stderr) != 0)
        return -1;

    ExportFormat rows("");
    if (!CompileFormat(args.format, args.lineFeed, rows)) {
        std::fprintf(stderr, "Invalid format parameter\n");
        return -1;
    }
    rows.SetStartTime(in.Header().StartTime());
    SetSignalNameList(args.signalNames, rows);

    int fd = 1;
    if (!args.outputFile.empty()) {
        fd = OpenOutputFile(args.outputFile);
        if (fd < 0)
            return -1;
        out.SetFd(fd);
    }

    // A failed write to a file (a full disk) cuts it back to its last whole row.
    out.SetMarkedUnits();
    // The events are taken straight from the reader's buffer, a block at a time.
    const char* events = nullptr;
    std::size_t count = 0;
    while (!out.Failed() && in.Batch(events, count) == RecordReader::Status::Event) {
        for (std::size_t i = 0; i < count && !out.Failed(); ++i) {
            rows.SetEvent(LogEvent::FromBytes(events + i * sizeof(LogEvent)));
            WriteExportRow(out, rows);
            out.MarkUnitEnd();
        }
    }
    out.Flush();
    qvx::common::StreamResult written = out.Result(qvx::common::ReaderGonePolicy::EndsQuietly, args.outputFile);
    if (fd != 1 && ::close(fd) != 0 && written.IsOk())
        written = qvx::common::StreamResult{qvx::common::StreamStatus::WriteFailed, errno, 0, args.outputFile};
    return FinishRun(kTool, in, written);
}
