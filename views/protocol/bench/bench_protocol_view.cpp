// The protocol view's update cycle without its window, over a shared record that grows
// while the view splits it from event 0: each cycle feeds within the view's time budget
// and brings the telegram index up to the list; between cycles the bench drives what the
// user and the other views do (goto a telegram by time, scroll to a row, follow the end:
// each a lookup in the index or the list). It reports the longest cycle, the split rate,
// the lookup time and the memory at 1 M events and at the end: the peak resident set
// (the record's mapped windows of the recorder and the view included) and the peak of
// the process's own memory, which should grow by the telegram list and index only
// (the bytes a telegram is the growth between the two reports over the telegrams added).
//
// With 0 events added per cycle the record is full before the view starts, as when a
// full record file is opened: the bench then reports the time to reach its end.
//
//   qvxprotocol_bench_view [events of the record, default 178956970] [events added per cycle, default 250000]
//                          [template, default ChangeDirWithSimpleHex] [filter]
//   QVX_BENCH_FOLDER: where the record file goes (default: the temporary folder; a
//   full record is 4 GiB, so /dev/shm or a disk with room)

#include "libqvxcommon/benchsupport/ProcessUsage.h"
#include "libqvxcommon/files/FilePaths.h"
#include "libqvxcommon/files/ReadWholeFile.h"
#include "libqvxcommon/ipc/SharedArray.h"
#include "libqvxcommon/testing/TreeFolders.h"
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
    const std::string name = argc > 3 ? argv[3] : "ChangeDirWithSimpleHex";
    const std::string filter = argc > 4 ? argv[4] : "";
    const std::string text =
        qvx::common::ReadWholeFile(qvx::testsupport::SourceDataFolder() + "/Templates/ProtocolView/" + name + ".qvxtml",
                                   1 << 20)
            .bytes;
    std::printf("%s%s%s, load average at the start: %s\n", name.c_str(), filter.empty() ? "" : ", ", filter.c_str(),
                bench::LoadAverage().c_str());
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
    splitter.SetFilter(filter);
    splitter.SetViewMask(2);
    splitter.ResetSplitting();
    TelegramIndex index;
    std::uint32_t written = 0;
    if (perCycle == 0) {
        const auto fillStart = Clock::now();
        for (; written < total; ++written)
            writer.Append(bench::Traffic(written));
        std::printf("filled the record before the view started: %.1f s\n",
                    std::chrono::duration<double>(Clock::now() - fillStart).count());
    }
    const FeedBudget budget;
    std::mt19937 random(1);

    Clock::duration longest{};
    double longestProcessorMs = 0.0;
    double cyclesProcessorMs = 0.0; // the cycles' processor time, what a quiet machine would take
    Clock::duration lookups{};
    std::uint64_t lookupCount = 0;
    std::uint64_t cycles = 0;
    bool reportedMillion = false;
    const auto start = Clock::now();
    qvx::bench::AnonymousPeak own;
    long ownAtMillion = 0;
    std::size_t telegramsAtMillion = 0;
    const auto report = [&](const char* what) {
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        const SequenceList& list = splitter.Sequences();
        std::printf(
            "%-10s %6.1f s (cycles' processor %6.1f s)  %10u events split  %9zu telegrams  %7.3f M events/s  longest cycle %7.2f ms (processor %7.2f ms)  "
            "lookup %5.2f us  cycles %llu  peak resident %ld KiB  own peak %ld KiB  "
            "list+index %zu KiB\n",
            what, seconds, cyclesProcessorMs / 1000.0, splitter.FeedPosition(), list.entries.size(), splitter.FeedPosition() / seconds / 1e6, Ms(longest),
            longestProcessorMs, lookupCount > 0 ? Ms(lookups) * 1000.0 / static_cast<double>(lookupCount) : 0.0,
            static_cast<unsigned long long>(cycles), qvx::bench::ReadProcessMemory().peakKiB, own.KiB(),
            (list.entries.size() * sizeof(Sequence) + index.Size() * sizeof(std::uint32_t)) / 1024);
    };
    for (;;) {
        // The recorder appends (outside the cycle's time).
        const std::uint32_t until = std::min(total, written + perCycle);
        for (; written < until; ++written)
            writer.Append(bench::Traffic(written));

        const auto cycleStart = Clock::now();
        const double processorStart = qvx::bench::ThreadProcessorMs();
        const BudgetedFeed fed = FeedWithinBudget(splitter, budget);
        const auto fedAt = Clock::now();
        index.Sync(splitter.Sequences(), events);
        const SequenceList& list = splitter.Sequences();
        if (!list.entries.empty()) {
            // Follow: the last telegram's range; scroll: a row anywhere.
            volatile std::int32_t sink = list.entries.back().last;
            sink = list.entries[random() % list.entries.size()].first;
            (void)sink;
        }
        const auto cycleTime = Clock::now() - cycleStart;
        longest = std::max(longest, cycleTime);
        longestProcessorMs = std::max(longestProcessorMs, qvx::bench::ThreadProcessorMs() - processorStart);
        cyclesProcessorMs += qvx::bench::ThreadProcessorMs() - processorStart;
        if (cycleTime > std::chrono::milliseconds(100))
            std::printf("long cycle at %u events: %.1f ms (feed %.1f ms, index %.1f ms, processor %.1f ms)\n",
                        splitter.FeedPosition(), Ms(cycleTime), Ms(fedAt - cycleStart), Ms(Clock::now() - fedAt),
                        qvx::bench::ThreadProcessorMs() - processorStart);
        ++cycles;
        own.Sample();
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
            ownAtMillion = own.KiB();
            telegramsAtMillion = splitter.Sequences().entries.size();
        }
        if (written == total && !fed.more)
            break;
    }
    report("at the end");
    const std::size_t added = splitter.Sequences().entries.size() - telegramsAtMillion;
    if (reportedMillion && added > 0)
        std::printf("own memory from 1 M to the end: %+ld KiB, %.1f bytes a telegram added\n", own.KiB() - ownAtMillion,
                    static_cast<double>(own.KiB() - ownAtMillion) * 1024.0 / static_cast<double>(added));
    std::printf("load average at the end: %s\n", bench::LoadAverage().c_str());
    std::filesystem::remove(path.utf8_string());
    return 0;
}
