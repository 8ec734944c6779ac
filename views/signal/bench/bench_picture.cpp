// The signal picture over a record of 4 million events a second, at the zoom
// step that fits a 10-second window (or the whole record, when longer) into
// 1000 columns:
//   Rebuild/0, /1        a whole rebuild from the events alone, and with the
//                        per-block line summary
//   RebuildCycle         one update cycle of a rebuild without the summary
//                        (the view's bound of events a cycle)
//   FirstCycle           the first update cycle of a view over the record:
//                        the summary and the picture share the cycle's events
//   ExtendByOneCycle     the extension of a whole picture by the 20,000
//                        events of one 5 ms update cycle, summary included
//
//   qvxsignal_bench [benchmark options]
//
// QVX_BENCH_EVENTS sets the record's events (default 36,000,000: the first
// 9 seconds; 178956970 is a full 4 GiB record file), QVX_BENCH_FOLDER the
// folder of its temporary file. The counters give the events and blocks one
// rebuild reads, the summary's bytes and the process's peak memory.
#include "libqvxcommon/files/FilePaths.h"
#include "libqvxcommon/ipc/SharedArray.h"
#include "libqvxcommon/benchsupport/RecordMix.h"
#include "views/signal/core/LineSummary.h"
#include "views/signal/core/PictureBuilder.h"
#include "views/signal/core/PictureCycle.h"
#include "views/signal/core/ZoomSteps.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <memory>

using namespace qvx::app::signal;
using qvx::common::LogEvent;

namespace {

constexpr std::uint64_t kEventsPerSecond = 4'000'000;
constexpr std::uint32_t kCycleEvents = kEventsPerSecond / 200; // 5 ms
constexpr std::uint32_t kExtensions = 150;
constexpr std::int32_t kWidth = 1000;
constexpr std::uint64_t kAll = std::numeric_limits<std::uint64_t>::max();

std::uint32_t RecordEvents()
{
    const char* text = std::getenv("QVX_BENCH_EVENTS");
    const unsigned long long n = text != nullptr ? std::strtoull(text, nullptr, 10) : 0;
    return n > 0 && n < 178'956'970ULL - kExtensions * kCycleEvents ? static_cast<std::uint32_t>(n)
                                                                    : 9 * kEventsPerSecond;
}

double PeakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

struct Record {
    wxString path;
    std::unique_ptr<qvx::ipc::SharedArray<LogEvent>> events;
    std::unique_ptr<qvx::ipc::SharedArray<LogEvent>> reader; // what a view reads through
    qvx::bench::RecordGenerator generator{qvx::bench::RecordMix{45, 45, 10, 1'000'000'000 / kEventsPerSecond}};
    LineSummary summary;

    Record()
    {
        const char* folder = std::getenv("QVX_BENCH_FOLDER");
        path = wxString::Format("%s/qvx-bench-signal-%d",
                                folder != nullptr ? wxString::FromUTF8(folder) : qvx::common::GetTempFolder(),
                                static_cast<int>(getpid()));
        events = std::make_unique<qvx::ipc::SharedArray<LogEvent>>(path, qvx::ipc::kSharedWriter);
        const std::uint32_t count = RecordEvents();
        events->Create(count + kExtensions * kCycleEvents);
        events->Open();
        Add(count);
        reader = std::make_unique<qvx::ipc::SharedArray<LogEvent>>(*events);
        reader->Open();
        summary.Update(*reader, kAll);
    }
    ~Record()
    {
        reader.reset();
        events.reset();
        std::filesystem::remove(path.utf8_string());
    }
    void Add(std::uint32_t n)
    {
        for (std::uint32_t i = 0; i < n; ++i)
            events->Append(generator.Next());
    }
};

Record& TheRecord()
{
    static Record record;
    return record;
}

PictureRequest FitAll(const Record& record)
{
    const std::int64_t recorded =
        static_cast<std::int64_t>(record.events->Count()) * static_cast<std::int64_t>(1'000'000'000 / kEventsPerSecond);
    PictureRequest request;
    request.window = TimeWindow{0, ZoomSteps::Fit(std::max<std::int64_t>(10'000'000'000, recorded), kWidth), kWidth};
    request.characterWidth = request.window.CharacterWidth(10.0 / 115200);
    request.pixelsPerBit = request.window.PixelsPerBit(115200);
    return request;
}

void Rebuild(benchmark::State& state)
{
    Record& record = TheRecord();
    const LineSummary* summary = state.range(0) != 0 ? &record.summary : nullptr;
    auto scene = std::make_unique<SignalScene>();
    PictureBuilder builder;
    for (auto _ : state) {
        builder.Begin(FitAll(record), *scene);
        builder.Continue(*record.reader, summary, 0, kAll);
        benchmark::DoNotOptimize(scene->picture.At(0, 0));
    }
    state.counters["events_read"] = static_cast<double>(builder.EventsRead());
    state.counters["blocks_read"] = static_cast<double>(builder.BlocksRead());
    state.counters["summary_bytes"] = static_cast<double>(record.summary.MemoryBytes());
    state.counters["record_events"] = static_cast<double>(record.events->Count());
    state.counters["peak_MB"] = PeakMegabytes();
}
BENCHMARK(Rebuild)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void RebuildCycle(benchmark::State& state)
{
    Record& record = TheRecord();
    auto scene = std::make_unique<SignalScene>();
    PictureBuilder builder;
    for (auto _ : state) {
        state.PauseTiming();
        builder.Begin(FitAll(record), *scene);
        state.ResumeTiming();
        builder.Continue(*record.reader, nullptr, 0, PictureCycle::kEventsPerCycle);
    }
    state.counters["events_read"] = static_cast<double>(builder.EventsRead());
}
BENCHMARK(RebuildCycle)->Unit(benchmark::kMillisecond);

// The first cycles of a view on a long record: the summary is not there yet,
// so each cycle shares its events between the summary and the picture.
void FirstCycle(benchmark::State& state)
{
    Record& record = TheRecord();
    const PictureRequest request = FitAll(record);
    for (auto _ : state) {
        state.PauseTiming();
        auto cycle = std::make_unique<PictureCycle>();
        state.ResumeTiming();
        cycle->Advance(*record.reader, request, 0);
        state.PauseTiming();
        cycle.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(FirstCycle)->Unit(benchmark::kMillisecond);

void ExtendByOneCycle(benchmark::State& state)
{
    Record& record = TheRecord();
    auto scene = std::make_unique<SignalScene>();
    PictureBuilder builder;
    const PictureRequest request = FitAll(record); // the new events land in the window
    builder.Begin(request, *scene);
    builder.Continue(*record.reader, &record.summary, 0, kAll);
    for (auto _ : state) {
        state.PauseTiming();
        if (record.events->Count() + kCycleEvents > record.events->Capacity()) {
            state.SkipWithError("the record's room for new events is used up");
            break;
        }
        record.Add(kCycleEvents);
        state.ResumeTiming();
        record.summary.Update(*record.reader, kCycleEvents);
        if (!builder.Reopen(request))
            builder.Begin(request, *scene);
        builder.Continue(*record.reader, &record.summary, 0, kAll);
    }
    state.counters["peak_MB"] = PeakMegabytes();
}
BENCHMARK(ExtendByOneCycle)->Unit(benchmark::kMicrosecond)->Iterations(kExtensions);

} // namespace

BENCHMARK_MAIN();
