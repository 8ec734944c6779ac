// The default template splitting mixed A/B traffic: events per second through the feed
// loop (a telegram of 8 bytes, then the answer of 12 on the other input), over events
// in memory and over a filled shared record of any size, with the peak resident memory
// (which grows with the telegram list only, 8 bytes a telegram).
//
//   qvxprotocol_bench_split [events of the shared record, default 178956970]
//   QVX_BENCH_FOLDER: where the record file goes (default: the temporary folder)

#include "libqvxcommon/core/LogEvent.h"
#include "libqvxcommon/files/FilePaths.h"
#include "libqvxcommon/files/ReadWholeFile.h"
#include "libqvxcommon/ipc/SharedArray.h"
#include "views/protocol/bench/BenchTraffic.h"
#include "views/protocol/core/EventSource.h"
#include "views/protocol/core/TelegramSplitter.h"

#include <wx/init.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

using qvx::common::LogEvent;
using namespace qvx::protocol;
using qvx::protocol::bench::PeakKilobytes;
using qvx::protocol::bench::Traffic;

namespace {

struct Figures {
    double seconds = 0;
    std::uint32_t events = 0;
    std::size_t telegrams = 0;
};

Figures Split(EventSource& events, const std::string& text)
{
    TelegramSplitter splitter(events);
    if (!splitter.Load(text)) {
        std::fprintf(stderr, "template: %s\n", splitter.EngineError().c_str());
        std::exit(1);
    }
    splitter.SetViewMask(2);
    splitter.ResetSplitting();
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        const auto r = splitter.Feed(1 << 16);
        if (r.failed) {
            std::fprintf(stderr, "split failed\n");
            std::exit(1);
        }
        if (!r.more)
            break;
    }
    Figures f;
    f.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    f.events = splitter.FeedPosition();
    f.telegrams = splitter.Sequences().entries.size();
    return f;
}

void Report(const char* what, const Figures& f)
{
    std::printf("%-28s %10u events  %9zu telegrams  %6.2f s  %8.3f M events/s  peak %ld KiB\n", what, f.events,
                f.telegrams, f.seconds, f.events / f.seconds / 1e6, PeakKilobytes());
}

} // namespace

int main(int argc, char** argv)
{
    wxInitializer wx;
    const std::uint32_t shared = argc > 1 ? static_cast<std::uint32_t>(std::strtoul(argv[1], nullptr, 10)) : 178956970u;
    const std::string text =
        qvx::common::ReadWholeFile(
            std::string(QVX_SOURCE_DATA_DIR) + "/Templates/ProtocolView/ChangeDirWithSimpleHex.qvxtml", 1 << 20)
            .bytes;

    {
        std::vector<LogEvent> list;
        for (std::uint32_t n = 0; n < 2000000; ++n)
            list.push_back(Traffic(n));
        VectorEventSource events(std::move(list));
        Report("in memory, 2 M events", Split(events, text));
    }

    const char* folder = std::getenv("QVX_BENCH_FOLDER");
    const wxString where = folder != nullptr ? wxString::FromUTF8(folder) : qvx::common::GetTempFolder();
    const wxString path = wxString::Format("%s/qvx-bench-protocol-%d", where, static_cast<int>(getpid()));
    {
        qvx::ipc::SharedArray<LogEvent> writer(path, qvx::ipc::kSharedWriter);
        if (!writer.Create(shared) || !writer.Open()) {
            std::fprintf(stderr, "cannot create the record file\n");
            return 1;
        }
        for (std::uint32_t n = 0; n < shared; ++n)
            writer.Append(Traffic(n));
        std::printf("filled a shared record of %u events, peak %ld KiB\n", shared, PeakKilobytes());
        qvx::ipc::SharedArray<LogEvent> reader(writer);
        reader.Open();
        SharedArrayEventSource events(reader);
        Report("shared record", Split(events, text));
    }
    std::filesystem::remove(path.utf8_string());
    return 0;
}
