// The feed loop splitting mixed A/B traffic (Modbus rounds: a request of 8 bytes, then
// the answer of 12 on the other input; then the stress line's flood, A and B byte for
// byte, with the default template and input A shown as the view starts): events per second with every shipped template
// (the new template's skeleton among them) and each of its filters over events in
// memory, then with the default template over a filled shared record of any size, with
// the peak resident memory (which grows with the telegram list only, 8 bytes a telegram).
//
//   qvxprotocol_bench_split [events of the shared record, default 178956970] [events in memory, default 4000000]
//                           [folder of the templates, default the shipped ones]
//   QVX_BENCH_FOLDER: where the record file goes (default: the temporary folder)

#include "libqvxcommon/benchsupport/ProcessUsage.h"
#include "libqvxcommon/core/LogEvent.h"
#include "libqvxcommon/files/FilePaths.h"
#include "libqvxcommon/files/ReadWholeFile.h"
#include "libqvxcommon/ipc/SharedArray.h"
#include "libqvxcommon/testing/TreeFolders.h"
#include "views/protocol/bench/BenchTraffic.h"
#include "views/protocol/core/EventSource.h"
#include "views/protocol/core/TelegramSplitter.h"

#include <wx/init.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

using qvx::common::LogEvent;
using namespace qvx::protocol;
using qvx::protocol::bench::Flood;
using qvx::protocol::bench::LoadAverage;
using qvx::protocol::bench::PeakKilobytes;
using qvx::protocol::bench::Traffic;

namespace {

struct Figures {
    double seconds = 0;
    double processorSeconds = 0; // on a loaded machine far less than the wall time
    std::uint32_t events = 0;
    std::size_t telegrams = 0;
};

std::string ReadTemplate(const std::string& path)
{
    return qvx::common::ReadWholeFile(path, 1 << 20).bytes;
}

Figures Split(EventSource& events, const std::string& text, const std::string& filter = std::string(), int mask = 2)
{
    TelegramSplitter splitter(events);
    if (!splitter.Load(text)) {
        std::fprintf(stderr, "template: %s\n", splitter.EngineError().c_str());
        std::exit(1);
    }
    splitter.SetFilter(filter);
    splitter.SetViewMask(mask);
    splitter.ResetSplitting();
    const auto start = std::chrono::steady_clock::now();
    const double processorStart = qvx::bench::ThreadProcessorMs();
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
    f.processorSeconds = (qvx::bench::ThreadProcessorMs() - processorStart) / 1000.0;
    f.events = splitter.FeedPosition();
    f.telegrams = splitter.Sequences().entries.size();
    return f;
}

void Report(const char* what, const Figures& f)
{
    std::printf("%-28s %10u events  %9zu telegrams  %6.2f s  %7.3f M events/s  (processor %6.2f s, %7.3f M "
                "events/s)  peak %ld KiB\n",
                what, f.events, f.telegrams, f.seconds, f.events / f.seconds / 1e6, f.processorSeconds,
                f.events / f.processorSeconds / 1e6, PeakKilobytes());
}

// Every template in the folder, in name order.
std::vector<std::filesystem::path> TemplatesIn(const std::string& folder)
{
    std::vector<std::filesystem::path> paths;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().extension() == ".qvxtml")
            paths.push_back(entry.path());
    std::sort(paths.begin(), paths.end());
    return paths;
}

// The filters a template offers ("All,Errors only"), or the one empty filter.
std::vector<std::string> FiltersOf(const std::string& text)
{
    VectorEventSource none(std::vector<LogEvent>{});
    TelegramSplitter splitter(none);
    std::vector<std::string> filters;
    if (splitter.Load(text)) {
        std::string all = splitter.Filters();
        for (std::size_t start = 0; !all.empty() && start <= all.size();) {
            const std::size_t comma = std::min(all.find(',', start), all.size());
            filters.push_back(all.substr(start, comma - start));
            start = comma + 1;
        }
    }
    if (filters.empty())
        filters.emplace_back();
    return filters;
}

} // namespace

int main(int argc, char** argv)
{
    wxInitializer wx;
    const std::uint32_t shared = argc > 1 ? static_cast<std::uint32_t>(std::strtoul(argv[1], nullptr, 10)) : 178956970u;
    const std::uint32_t inMemory = argc > 2 ? static_cast<std::uint32_t>(std::strtoul(argv[2], nullptr, 10)) : 4000000u;
    std::printf("load average at the start: %s\n", LoadAverage().c_str());
    {
        std::vector<LogEvent> list;
        list.reserve(inMemory);
        for (std::uint32_t n = 0; n < inMemory; ++n)
            list.push_back(Traffic(n));
        VectorEventSource events(std::move(list));
        // The shipped templates: those of the templates folder and the skeleton of a new one.
        std::vector<std::filesystem::path> paths =
            TemplatesIn(argc > 3 ? argv[3] : qvx::testsupport::SourceDataFolder() + "/Templates/ProtocolView");
        if (argc <= 3)
            paths.push_back(qvx::testsupport::SourceDataFolder() + "/Defaults/ProtocolView.qvxtml");
        for (const auto& path : paths) {
            const std::string text = ReadTemplate(path.string());
            for (const std::string& filter : FiltersOf(text)) {
                const std::string what = path.stem().string() + (filter.empty() ? "" : ", " + filter);
                Report(what.c_str(), Split(events, text, filter));
            }
        }
    }
    const std::string text =
        ReadTemplate(qvx::testsupport::SourceDataFolder() + "/Templates/ProtocolView/ChangeDirWithSimpleHex.qvxtml");
    {
        std::vector<LogEvent> list;
        list.reserve(inMemory);
        for (std::uint32_t n = 0; n < inMemory; ++n)
            list.push_back(Flood(n));
        VectorEventSource events(std::move(list));
        // As the view starts: input A shown, B passed over.
        Report("flood, default template, A", Split(events, text, std::string(), 0));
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
    std::printf("load average at the end: %s\n", LoadAverage().c_str());
    return 0;
}
