// The protocol view's update cycle without its window, over a shared record that grows
// while the view splits it from event 0: each cycle feeds within the view's time budget
// and brings the telegram index up to the list; between cycles the bench drives what the
// user and the other views do (goto a telegram by time, scroll to a row, follow the end:
// each a lookup in the index or the list). It reports the longest cycle, the split rate,
// the lookup time and the peak resident memory at 1 M events and at the end.
//
//   qvxprotocol_bench_view [events of the record, default 178956970] [events added per cycle, default 250000]
//   QVX_BENCH_FOLDER: where the record file goes (default: the temporary folder)

#include "libqvxcommon/files/FilePaths.h"
#include "libqvxcommon/files/ReadWholeFile.h"
#include "libqvxcommon/ipc/SharedArray.h"
#include "views/protocol/bench/BenchTraffic.h"
#include "views/protocol/core/EventSource.h"
#include "views/protocol/core/TelegramSplitter.h"
#include "views/protocol/view/FeedBudget.h"
#include "views/protocol/view/TelegramIndex.h"

#include <wx/init.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <unistd.h>

using qvx::common::LogEvent;
using namespace qvx::protocol;
using Clock = std::chrono::steady_clock;

namespace {

double Ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

} // namespace

int main(int argc, char** argv)
{
    wxInitializer wx;
    const std::uint32_t total = argc > 1 ? static_cast<std::uint32_t>(std::strtoul(argv[1], nullptr, 10)) : 178956970u;
    const std::uint32_t perCycle = argc > 2 ? static_cast<std::uint32_t>(std::strtoul(argv[2], nullptr, 10)) : 250000u;
    const std::string text =
        qvx::common::ReadWholeFile(
            std::string(QVX_SOURCE_DATA_DIR) + "/Templates/ProtocolView/ChangeDirWithSimpleHex.qvxtml", 1 << 20)
            .bytes;
    const char* folder = std::getenv("QVX_BENCH_FOLDER");
    const wxString where = folder != nullptr ? wxString::FromUTF8(folder) : qvx::common::GetTempFolder();
    const wxString path = wxString::Format("%s/qvx-bench-protocol-view-%d", where, static_cast<int>(getpid()));

    qvx::ipc::SharedArray<LogEvent> writer(path, qvx::ipc::kSharedWriter);
    if (!writer.Create(total) || !writer.Open()) {
        std::fprintf(stderr, "cannot create the record file\n");
        return 1;
    }
    qvx::ipc::SharedArray<LogEvent> reader(writer);
    reader.Open();
    SharedArrayEventSource events(reader);
    TelegramSplitter splitter(events);
    if (!splitter.Load(text)) {
        std::fprintf(stderr, "template: %s\n", splitter.EngineError().c_str());
        return 1;
    }
    splitter.SetViewMask(2);
    splitter.ResetSplitting();
    TelegramIndex index;
    const FeedBudget budget;
    std::mt19937 random(1);

    std::uint32_t written = 0;
    Clock::duration longest{};
    Clock::duration lookups{};
    std::uint64_t lookupCount = 0;
    std::uint64_t cycles = 0;
    bool reportedMillion = false;
    const auto start = Clock::now();
    const auto report = [&](const char* what) {
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        std::printf("%-14s %10u events split  %9zu telegrams  %8.3f M events/s  longest cycle %7.2f ms  "
                    "lookup %6.2f us  cycles %llu  peak %ld KiB\n",
                    what, splitter.FeedPosition(), splitter.Sequences().entries.size(),
                    splitter.FeedPosition() / seconds / 1e6, Ms(longest),
                    lookupCount > 0 ? Ms(lookups) * 1000.0 / static_cast<double>(lookupCount) : 0.0,
                    static_cast<unsigned long long>(cycles), bench::PeakKilobytes());
    };
    for (;;) {
        // The recorder appends (outside the cycle's time).
        const std::uint32_t until = std::min(total, written + perCycle);
        for (; written < until; ++written)
            writer.Append(bench::Traffic(written));

        const auto cycleStart = Clock::now();
        const BudgetedFeed fed = FeedWithinBudget(splitter, budget);
        index.Sync(splitter.Sequences(), events);
        const SequenceList& list = splitter.Sequences();
        if (!list.entries.empty()) {
            // Follow: the last telegram's range; scroll: a row anywhere.
            volatile std::int32_t sink = list.entries.back().last;
            sink = list.entries[random() % list.entries.size()].first;
            (void)sink;
        }
        longest = std::max(longest, Clock::now() - cycleStart);
        ++cycles;
        if (fed.failed) {
            std::fprintf(stderr, "split failed\n");
            return 1;
        }

        // Goto by time / sync from another view: the telegram of an event already split.
        if (splitter.FeedPosition() > 0) {
            const auto lookupStart = Clock::now();
            for (int i = 0; i < 100; ++i) {
                const std::uint32_t n = random() % splitter.FeedPosition();
                const LogEvent e = bench::Traffic(n);
                volatile bool found = index.Find(list, e.Type(), n).has_value();
                (void)found;
            }
            lookups += Clock::now() - lookupStart;
            lookupCount += 100;
        }
        if (!reportedMillion && splitter.FeedPosition() >= 1000000) {
            report("at 1 M");
            reportedMillion = true;
        }
        if (written == total && !fed.more)
            break;
    }
    report("at the end");
    std::filesystem::remove(path.utf8_string());
    return 0;
}
