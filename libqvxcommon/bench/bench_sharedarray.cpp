/*
 * Measures how fast log events go into and come out of a file-backed shared array. The benchmarks
 * build a writer on a file of their own, call Create with the event count and then Open, append
 * events numbered from 0, and remove the file when they are done. Because an event's number equals
 * its index, a reader can prove with one sum that it saw the whole record. Timed work is kept
 * apart from setup, either by building the array outside the loop, by pausing the timer or by
 * reading the clock directly.
 */
#include "libqvxcommon/core/LogEvent.h"
#include "libqvxcommon/files/FilePaths.h"
#include "libqvxcommon/benchsupport/ProcessUsage.h"
#include "libqvxcommon/ipc/SharedArray.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

using qvx::common::LogEvent;
using EventArray = qvx::ipc::SharedArray<LogEvent>;

namespace {

// The process id in the name keeps two runs at the same time apart, and the text in `what` keeps
// the benchmarks of one run apart. QVX_BENCH_FOLDER chooses the folder and with it the file system
// that is measured; unset, the temporary folder is used.
wxString BenchFile(const char* what)
{
    const char* folder = std::getenv("QVX_BENCH_FOLDER");
    const wxString where = folder != nullptr ? wxString::FromUTF8(folder) : qvx::common::GetTempFolder();
    return wxString::Format("%s/qvx-bench-%s-%d", where, what, static_cast<int>(getpid()));
}

// Derives all fields from n, so the same n gives the same event. For n = 259 the timestamp is
// 259000, the type 1 (the lowest bit), the data 3 (the low byte) and the number 259.
LogEvent MakeEvent(std::uint32_t n)
{
    LogEvent e;
    e.SetTimestamp(std::uint64_t{n} * 1000);
    e.SetType(static_cast<std::uint8_t>(n & 1));
    e.SetData(static_cast<std::uint16_t>(n & 0xFF));
    e.SetNumber(n);
    return e;
}

// Builds the event once and changes just its number in the loop, so that the time measured is
// mostly Append. On an empty array the number of an event equals its index, which the sum check of
// the two-process benchmark relies on.
void FillArray(EventArray& array, std::uint32_t events)
{
    LogEvent e = MakeEvent(0);
    for (std::uint32_t n = 0; n < events; ++n) {
        e.SetNumber(n);
        array.Append(e);
    }
}

// QVX_BENCH_WINDOW overrides the window size (items) to compare sizes.
void ApplyWindow(EventArray& array)
{
    // Without the variable the array keeps its own window size. Callers apply this before Create
    // and Open.
    if (const char* items = std::getenv("QVX_BENCH_WINDOW"))
        array.SetWindowItems(static_cast<std::uint32_t>(std::strtoul(items, nullptr, 10)));
}

// A high-water mark: it can rise but not fall, so the reader process takes it once at its start
// and once at its end to show what reading added.
long PeakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Appending into pages the page cache already holds: the array's own cost.
void AppendCached(benchmark::State& state)
{
    const auto events = static_cast<std::uint32_t>(state.range(0));
    const wxString path = BenchFile("cached");
    {
        // Created and opened once, outside the timed loop, so that the passes reuse the same file.
        // Clear is part of the timed pass: it empties the array again, so a pass appends no more
        // than the count given to Create.
        EventArray array(path, qvx::ipc::kSharedWriter);
        array.Create(events);
        array.Open();
        for (auto _ : state) {
            array.Clear();
            FillArray(array, events);
        }
    }
    std::filesystem::remove(path.utf8_string());
    // Widened to 64 bits before the multiplication: with 4 << 20 events, 1024 iterations already
    // make 2^32 items.
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * events);
}

// Appending to a new record file: every page is new to the page cache.
void Append(benchmark::State& state)
{
    const auto events = static_cast<std::uint32_t>(state.range(0));
    const wxString path = BenchFile("append");
    for (auto _ : state) {
        // Creating, opening, closing and deleting the file all happen with the timer stopped; just
        // the appends count. The array lives on the heap so that its destructor can be run at a
        // chosen point, inside the paused part.
        state.PauseTiming();
        auto array = std::make_unique<EventArray>(path, qvx::ipc::kSharedWriter);
        array->Create(events);
        array->Open();
        state.ResumeTiming();
        FillArray(*array, events);
        state.PauseTiming();
        // The array goes before its file does, and the file must go before the next pass, or that
        // pass would append to pages the cache already holds.
        array.reset();
        std::filesystem::remove(path.utf8_string());
        state.ResumeTiming();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * events);
}

void Read(benchmark::State& state, bool random)
{
    const auto events = static_cast<std::uint32_t>(state.range(0));
    const wxString path = BenchFile("read");
    EventArray writer(path, qvx::ipc::kSharedWriter);
    writer.Create(events);
    writer.Open();
    FillArray(writer, events);
    // Built from the writer object instead of the path, and opened on its own. The writer stays
    // alive through the whole measurement.
    EventArray reader(writer);
    reader.Open();
    // The fixed seed gives the same order of indexes on each run, so results can be compared. The
    // distribution includes both ends, hence events - 1, which needs at least one event. The
    // random variant's time also contains drawing the index.
    std::mt19937 generator(1);
    std::uniform_int_distribution<std::uint32_t> pick(0, events - 1);
    std::uint64_t sum = 0;
    for (auto _ : state) {
        for (std::uint32_t n = 0; n < events; ++n)
            sum += reader.At(random ? pick(generator) : n)->Number();
    }
    // Uses the sum, so that the compiler cannot drop the reads as dead code.
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * events);
    std::filesystem::remove(path.utf8_string());
}

// The server's case: one process appends the whole record, then a second
// process (a viewer) reads every event back by index. Reports both rates and
// the reader's peak memory, which the sliding window keeps flat.
void AppendThenReadInSecondProcess(benchmark::State& state)
{
    const auto events = static_cast<std::uint32_t>(state.range(0));
    const wxString path = BenchFile("twoprocess");
    double appendRate = 0, readRate = 0;
    long readerPeakKb = 0, readerStartKb = 0;
    for (auto _ : state) {
        EventArray writer(path, qvx::ipc::kSharedWriter);
        ApplyWindow(writer);
        writer.Create(events);
        writer.Open();
        auto start = std::chrono::steady_clock::now();
        FillArray(writer, events);
        const double appendSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // Plain assignment: with several iterations the last one's rates would be reported. The
        // registration below asks for one.
        appendRate = events / appendSeconds;

        // Carries the child's measurements back, since after the fork the two processes no longer
        // share ordinary variables.
        int channel[2];
        if (pipe(channel) != 0)
            state.SkipWithError("pipe");
        const pid_t child = fork();
        if (child == 0) {
            // Sent through the pipe as raw bytes, so the parent's struct below must keep the same
            // members in the same order.
            struct Result {
                double seconds;
                long startKb, peakKb;
                std::uint64_t sum;
            } result{};
            result.startKb = PeakKilobytes();
            EventArray reader(path, qvx::ipc::kSharedReader);
            ApplyWindow(reader);
            reader.Open();
            const auto begin = std::chrono::steady_clock::now();
            // The count comes from the array the reader opened, not from `events`, so a record
            // that looks too short to the reader shows up as a wrong sum.
            const std::uint32_t count = reader.Count();
            for (std::uint32_t n = 0; n < count; ++n)
                result.sum += reader.At(n)->Number();
            result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
            result.peakKb = PeakKilobytes();
            // _exit instead of return or exit: the child holds a copy of the parent's writer and
            // of the benchmark state, and must not run their destructors or exit handlers. The
            // exit status tells whether the whole result was written.
            _exit(write(channel[1], &result, sizeof(result)) == sizeof(result) ? 0 : 1);
        }
        struct {
            double seconds;
            long startKb, peakKb;
            std::uint64_t sum;
        } result{};
        if (read(channel[0], &result, sizeof(result)) != sizeof(result))
            state.SkipWithError("reader failed");
        // Collects the finished child, which would otherwise stay behind as a zombie process.
        waitpid(child, nullptr, 0);
        close(channel[0]);
        close(channel[1]);
        // The sum of 0 to events - 1. For 100,000,000 events it is 4,999,999,950,000,000, far
        // beyond 32 bits, so the product is formed in 64 bits.
        const std::uint64_t expected = std::uint64_t{events} * (events - 1) / 2;
        if (result.sum != expected)
            state.SkipWithError("reader saw other events");
        readRate = events / result.seconds;
        readerPeakKb = result.peakKb;
        readerStartKb = result.startKb;
    }
    std::filesystem::remove(path.utf8_string());
    state.counters["append_events_per_s"] = appendRate;
    state.counters["read_events_per_s"] = readRate;
    state.counters["reader_start_peak_kB"] = static_cast<double>(readerStartKb);
    state.counters["reader_peak_kB"] = static_cast<double>(readerPeakKb);
}

// The server's pump: appends at the stress scenario's line rate (4 M events a
// second, a burst every millisecond) to a new record file, timing every
// append. Reports the longest append at a window move and elsewhere, the
// processor time of the dearest move, and of the bursts the one that took
// the longest: its time on a processor, waiting for one (a busy machine) and
// blocked in the kernel (the rest). Then how often the writer had to map a
// window or reserve disk space itself, and the most file pages the process
// had mapped at a move (flat: the windows only).
void AppendAtLineRate(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    constexpr double kEventsPerSecond = 4e6;
    const auto events = static_cast<std::uint32_t>(state.range(0));
    const wxString path = BenchFile("linerate");
    Clock::duration longestMove{}, longestOther{};
    double longestMoveCpu = 0;
    double burstMs = 0, burstCpuMs = 0, burstWaitMs = 0;
    long mappedKiB = 0;
    std::uint32_t moves = 0, ownMaps = 0, ownReservations = 0;
    for (auto _ : state) {
        EventArray writer(path, qvx::ipc::kSharedWriter);
        ApplyWindow(writer);
        writer.Create(events);
        writer.Open();
        // Comes before the clock starts, so that this wait does not count as time in which events
        // fall due.
        writer.WaitPrepared(1);
        LogEvent e = MakeEvent(0);
        const auto start = Clock::now();
        std::uint32_t n = 0;
        while (n < events) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            // Computed from the time since the start, not per sleep, so a late wake-up is made
            // good by a larger burst: 4000 events are due after 1 ms, 12000 after 3 ms.
            const double owed = std::chrono::duration<double>(Clock::now() - start).count() * kEventsPerSecond;
            // The cap lets the last burst stop exactly at `events` and keeps the value within 32
            // bits.
            const auto due = static_cast<std::uint32_t>(std::min<double>(owed, events));
            const auto burstStart = Clock::now();
            const double cpuStart = qvx::bench::ThreadProcessorMs();
            const double waitStart = qvx::bench::ThreadWaitingMs();
            for (; n < due; ++n) {
                e.SetNumber(n);
                // The array started empty, so n is also the index the next append fills. At the
                // window's end that append has to move the window, and it is timed separately.
                if (n == writer.WindowEnd()) {
                    // Sampled before t0, because reading the process status is slow and would
                    // distort the move's time.
                    mappedKiB = std::max(mappedKiB, qvx::bench::ReadProcessMemory().filesKiB);
                    const double cpu0 = qvx::bench::ThreadProcessorMs();
                    const auto t0 = Clock::now();
                    writer.Append(e);
                    const auto took = Clock::now() - t0;
                    // A maximum of its own: the largest processor time and the longest wall time
                    // may come from different moves.
                    longestMoveCpu = std::max(longestMoveCpu, qvx::bench::ThreadProcessorMs() - cpu0);
                    ++moves;
                    longestMove = std::max(longestMove, took);
                } else {
                    const auto t0 = Clock::now();
                    writer.Append(e);
                    const auto took = Clock::now() - t0;
                    longestOther = std::max(longestOther, took);
                }
            }
            const double wall = std::chrono::duration<double, std::milli>(Clock::now() - burstStart).count();
            // The three figures are replaced together, so they describe one and the same burst and
            // the wall time can be split into running, waiting and blocked.
            if (wall > burstMs) {
                burstMs = wall;
                burstCpuMs = qvx::bench::ThreadProcessorMs() - cpuStart;
                burstWaitMs = qvx::bench::ThreadWaitingMs() - waitStart;
            }
        }
        // Read here because the writer is destroyed at the end of the iteration.
        ownMaps = writer.OwnWindowMaps();
        ownReservations = writer.OwnReservations();
    }
    std::filesystem::remove(path.utf8_string());
    const auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
    state.counters["window_moves"] = moves;
    state.counters["longest_move_ms"] = ms(longestMove);
    state.counters["longest_move_cpu_ms"] = longestMoveCpu;
    state.counters["mapped_file_MiB"] = static_cast<double>(mappedKiB) / 1024;
    state.counters["longest_other_ms"] = ms(longestOther);
    state.counters["burst_ms"] = burstMs;
    state.counters["burst_cpu_ms"] = burstCpuMs;
    state.counters["burst_waiting_ms"] = burstWaitMs;
    state.counters["own_window_maps"] = ownMaps;
    state.counters["own_reservations"] = ownReservations;
}

} // namespace

// 24 << 20 is 25,165,824 events, a little over six seconds at 4 million a second. The fixed single
// iteration keeps the library from repeating so long a run.
BENCHMARK(AppendAtLineRate)->Arg(24 << 20)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(Append)->Arg(1 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(AppendCached)->Arg(4 << 20)->Unit(benchmark::kMillisecond);
// The captured flag becomes Read's second argument, so both orders share one function and differ
// just in how the index is chosen.
BENCHMARK_CAPTURE(Read, sequential, false)->Arg(1 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Read, random, true)->Arg(1 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(AppendThenReadInSecondProcess)->Arg(100'000'000)->Iterations(1)->Unit(benchmark::kSecond);

BENCHMARK_MAIN();
