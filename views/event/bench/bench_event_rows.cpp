// The event view's work at the start, the middle and the end of a record, for
// a record of a thousand events and a full-size one: pages of rows rendered
// per second (each row's events read once, the number, time, dt and
// alteration texts, the icons and the eight level traces a paint draws), a
// goto by number and by time (the navigator's search and the page after it)
// and an auto-mode tick at the end (the new count, the last row shown, the
// page). The figures should be the same everywhere and for both sizes; the
// events each operation reads and the process's peak memory show that
// nothing grows with the record.
//
//   qvxeventview_bench [events]     (default 178956970: a full 4 GiB record,
//                                    the last 200 appended by the ticks)
//
// The records are made by the benchmarks' generator (A45,B45,L10 at 250 ns
// a step) and counted and indexed by the server's own counting, in shared
// arrays in temporary files (QVX_BENCH_FOLDER chooses the folder), as the
// server publishes them, and read through a reader of their own, as a viewer
// reads them. No window is opened: the paint's own drawing calls are the
// toolkit's. A goto starts with the page at the far side of the record (the
// end for the start and the middle, the start for the end), so the array's
// window has to move as it does when a user jumps. Each figure is the median
// of up to 200 calls (fewer when they take more than two seconds together).
#include "libqvxcommon/core/EventCounter.h"
#include "libqvxcommon/core/LogInfo.h"
#include "libqvxcommon/files/FilePaths.h"
#include "libqvxcommon/ipc/SharedArray.h"
#include "libqvxcommon/benchsupport/RecordMix.h"
#include "viewer/frame/core/EventNavigator.h"
#include "views/event/core/EventCells.h"
#include "views/event/core/ReportListModel.h"
#include "views/event/core/RowEvents.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace qvx::app::eventview;
using qvx::common::LogEvent;
using qvx::common::LogInfo;
using EventArray = qvx::ipc::SharedArray<LogEvent>;
using qvx::app::EventNavigator;

namespace {

constexpr int kRowsPerPage = 40;
constexpr int kRepeats = 200;
constexpr std::uint64_t kStepNs = 250;

long PeakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

struct Record {
    wxString path;
    std::unique_ptr<LogInfo> info = std::make_unique<LogInfo>();
    std::unique_ptr<EventArray> events;
    std::unique_ptr<EventArray> reader; // what a viewer reads through

    // Room for `count` events, of which the auto ticks append the last kRepeats.
    Record(std::uint32_t count, const char* tag)
    {
        const char* folder = std::getenv("QVX_BENCH_FOLDER");
        path = wxString::Format("%s/qvx-bench-events-%s-%d",
                                folder != nullptr ? wxString::FromUTF8(folder) : qvx::common::GetTempFolder(), tag,
                                static_cast<int>(getpid()));
        info->Clear();
        events = std::make_unique<EventArray>(path, qvx::ipc::kSharedWriter);
        events->Create(count);
        events->Open();
        qvx::common::EventCounter counter(*info);
        qvx::bench::RecordGenerator generator(qvx::bench::RecordMix{45, 45, 10, kStepNs});
        for (std::uint32_t n = 0; n + kRepeats < count; ++n)
            Append(counter, generator.Next());
        reader = std::make_unique<EventArray>(*events);
        reader->Open();
    }
    ~Record()
    {
        reader.reset();
        events.reset();
        std::filesystem::remove(path.utf8_string());
    }
    void Append(qvx::common::EventCounter& counter, LogEvent e)
    {
        counter.CountEvent(e, events->Count());
        events->Append(e);
    }
};

// What one paint of the list does with the record, without the drawing:
// returns a checksum of the texts so nothing is optimised away.
std::size_t RenderPage(RowEventCache& cache, const ReportListModel& model, const SignalNames& names)
{
    cache.Forget();
    std::size_t sum = 0;
    for (int row = model.TopRow(); row <= model.LastVisibleRow(); ++row) {
        const RowEvents& events = cache.Row(row);
        if (!events.current.IsValid())
            continue;
        sum += NumberText(events.current).size() + TimestampText(events.current).size() +
            DtText(events.current, events.previous).size() +
            AlterationText(events.current, events.previous, names).size();
        const RowIcons icons = IconsOf(events.current);
        sum += static_cast<std::size_t>(icons.first + icons.second);
        for (int line = 0; line < 8; ++line)
            sum += static_cast<std::size_t>(
                LevelTraceFor(TransitionCode(events.current, events.previous, line), 0, 0, 20, 16).count);
    }
    return sum;
}

std::size_t gSink = 0;

// The median microseconds per call of `step` after `setUp`, and the events
// read per call.
void Measure(const char* name, const char* where, const std::function<void()>& setUp,
             const std::function<std::uint64_t()>& step)
{
    constexpr double kBudgetUs = 2e6;
    std::vector<double> times;
    double total = 0;
    std::uint64_t read = 0;
    while (times.size() < static_cast<std::size_t>(kRepeats) && (times.size() < 5 || total < kBudgetUs)) {
        setUp();
        const auto start = std::chrono::steady_clock::now();
        read += step();
        times.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
        total += times.back();
    }
    std::sort(times.begin(), times.end());
    const double us = times[times.size() / 2];
    std::printf("  %-20s %-6s %10.2f us %12.0f per second %10.1f events read (%zu calls)\n", name, where, us,
                us > 0 ? 1e6 / us : 0.0, static_cast<double>(read) / static_cast<double>(times.size()), times.size());
}

void Run(std::uint32_t count, const char* tag)
{
    const auto made = std::chrono::steady_clock::now();
    Record record(count, tag);
    std::printf("record of %u events made in %.1f s; peak memory %ld kB\n", record.events->Count(),
                std::chrono::duration<double>(std::chrono::steady_clock::now() - made).count(), PeakKilobytes());
    const SignalNames names = {"DCD", "TxD", "RxD", "DSR", "DTR", "CTS", "RTS", "RI"};
    ReportListModel model;
    model.SetRowsPerPage(kRowsPerPage);
    model.SetItemCount(static_cast<int>(record.events->Count()));
    RowEventCache cache(*record.reader, record.info.get());
    EventNavigator navigator(record.reader.get(), 2, record.info.get());
    const auto paint = [&]() -> std::uint64_t {
        const std::uint64_t before = cache.Reads();
        gSink += RenderPage(cache, model, names);
        return cache.Reads() - before;
    };
    const int rows = static_cast<int>(record.events->Count());
    struct Place {
        const char* name;
        int row;
    };
    const Place places[] = {{"start", 0}, {"middle", rows / 2}, {"end", std::max(0, rows - kRowsPerPage)}};
    for (const Place& at : places) {
        const auto place = [&] { model.SetTopRow(at.row); };
        Measure("page rendered", at.name, place, paint);
        const int target = std::min(rows - 1, at.row + 1000);
        const int farSide = at.row < rows / 2 + 1 ? std::max(0, rows - kRowsPerPage) : 0;
        const auto farAway = [&] {
            model.SetTopRow(farSide);
            paint();
        };
        Measure("goto by number", at.name, farAway, [&]() -> std::uint64_t {
            model.GoToRow(target);
            return paint();
        });
        const std::uint64_t ns = record.events->At(static_cast<std::uint32_t>(target))->Timestamp();
        Measure("goto by time", at.name, farAway, [&]() -> std::uint64_t {
            const std::uint64_t before = navigator.EventsRead();
            const LogEvent found = navigator.FindByTime(ns, 2);
            model.GoToRow(static_cast<int>(found.Number()));
            return navigator.EventsRead() - before + paint();
        });
    }
    // Auto mode at the end: one new event per tick, the last row shown.
    qvx::common::EventCounter counter(*record.info);
    LogEvent next = *record.events->At(record.events->Count() - 1);
    Measure(
        "auto tick", "end",
        [&] {
            if (record.events->Count() < record.events->Capacity()) {
                next.SetTimestamp(next.Timestamp() + kStepNs);
                record.Append(counter, next);
            }
        },
        [&]() -> std::uint64_t {
            model.SetItemCount(static_cast<int>(record.events->Count()));
            model.ShowLastRow();
            return paint();
        });
    std::printf("peak memory %ld kB\n", PeakKilobytes());
}

} // namespace

int main(int argc, char** argv)
{
    const auto count = static_cast<std::uint32_t>(argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 178956970ul);
    Run(1000 + kRepeats, "small");
    Run(count, "full");
    return gSink == 42 ? 1 : 0;
}
