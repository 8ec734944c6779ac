// The data pump indexes every stored event; the tools read and write one header
// per file; the viewers print a time text per row.
#include "libqvxcommon/core/ControlMessage.h"
#include "libqvxcommon/core/LogInfo.h"
#include "libqvxcommon/core/RecordHeader.h"
#include "libqvxcommon/core/TimeSpan.h"

#include <benchmark/benchmark.h>

#include <memory>

using namespace qvx::common;

static void IndexDataEvent(benchmark::State& state)
{
    auto info = std::make_unique<LogInfo>();
    info->Clear();
    LogEvent e;
    std::uint32_t n = 0;
    for (auto _ : state) {
        // Types alternate between 0 and 1 while the second view index advances every other event:
        // n = 5 gives type 1 and the indices 5 and 2. The same LogInfo serves all passes, so its
        // counters grow over the run.
        e.SetType(static_cast<std::uint8_t>(n & 1));
        e.SetViewIndex(0, n);
        e.SetViewIndex(1, n / 2);
        e.SetNumber(n);
        benchmark::DoNotOptimize(info->IndexDataEvent(e));
        info->IncrementTypeCounter(n & 1);
        ++n;
    }
    // Lets the report show events per second beside the time per pass.
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(IndexDataEvent);

// The header and its eight regions are filled before the loop, so only writing the block is timed.
static void HeaderWriteBlock(benchmark::State& state)
{
    RecordHeader header("7.0.12", 2, 115200, 8, 0, 1023, 1700000000);
    Region r{};
    r.Set(1000, 2000000, 1);
    r.SetName("Region name");
    for (int i = 0; i < 8; ++i)
        header.SetRegion(i, r);
    RecordHeaderBlock block;
    for (auto _ : state)
        benchmark::DoNotOptimize(header.WriteBlock(block));
}
BENCHMARK(HeaderWriteBlock);

static void HeaderRead(benchmark::State& state)
{
    RecordHeader header("7.0.12", 2, 115200, 8, 0, 1023, 1700000000);
    Region r{};
    r.Set(1000, 2000000, 1);
    r.SetName("Region name");
    for (int i = 0; i < 8; ++i)
        header.SetRegion(i, r);
    RecordHeaderBlock block;
    header.WriteBlock(block);
    for (auto _ : state) {
        // A fresh header for each pass keeps earlier results out of the read, so its construction
        // is part of the measured time.
        RecordHeader back;
        benchmark::DoNotOptimize(back.Read(block.data(), block.size()));
    }
}
BENCHMARK(HeaderRead);

static void TimeSpanText(benchmark::State& state)
{
    std::int64_t ns = 1234567;
    for (auto _ : state) {
        // The end time grows by 1 ns per pass, so the text is not made from the same value each
        // time.
        TimeSpanNs span(0, ns++);
        benchmark::DoNotOptimize(span.ToText());
    }
}
BENCHMARK(TimeSpanText);

static void ControlMessageParse(benchmark::State& state)
{
    for (auto _ : state) {
        // The message is built inside the loop, so its construction is timed together with the
        // check.
        ControlMessage m{std::string_view("|01|00001234|qvx_log|-s 2 -g 800x600+10+10|")};
        benchmark::DoNotOptimize(m.IsValid());
    }
}
BENCHMARK(ControlMessageParse);

BENCHMARK_MAIN();
