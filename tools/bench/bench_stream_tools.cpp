// Throughput of the per-event work of the stream tools, without the pipes.
#include "tools/filter/PassFilter.h"
#include "tools/format/CompileFormat.h"
#include "tools/trigger/TriggerInterpreter.h"

#include <benchmark/benchmark.h>

#include <vector>

using namespace qvx::app;

namespace {

class DiscardWriter : public ExportWriter {
protected:
    // Reports success each time, so the writer never sees a failed output; the sum gives
    // BM_FormatRow its byte rate.
    bool WriteOut(const char*, std::size_t size) override
    {
        written += size;
        return true;
    }

public:
    std::size_t written = 0;
};

std::vector<LogEvent> Events(std::size_t n)
{
    std::vector<LogEvent> events(n);
    for (std::size_t i = 0; i < n; ++i) {
        LogEvent& e = events[i];
        // Every tenth event has type 2, the others alternate by index: 8 gives 0, 9 gives 2, 10
        // gives 0, 11 gives 1.
        e.SetType(i % 10 == 9 ? 2 : static_cast<uint8_t>(i & 1));
        e.SetTimestamp(520833 * i);
        e.SetData(static_cast<uint16_t>(i & 0xFF));
        e.SetLogicState(static_cast<uint8_t>(i >> 3));
        e.SetValidState(0x0F);
        e.SetNumber(static_cast<uint32_t>(i));
    }
    return events;
}

void BM_FormatRow(benchmark::State& state, const char* format)
{
    std::vector<LogEvent> events = Events(4096);
    ExportFormat rows("");
    CompileFormat(format, true, rows);
    DiscardWriter out;
    std::size_t i = 0;
    for (auto _ : state) {
        // The mask wraps the index because 4096 is a power of two: 4096 & 4095 is 0. It must
        // change along with the number of events made above.
        rows.SetEvent(events[i++ & 4095]);
        WriteExportRow(out, rows);
    }
    // Rows still held by the writer are not in written yet, so the flush comes before the byte
    // count is read.
    out.Flush();
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(static_cast<int64_t>(out.written));
}
BENCHMARK_CAPTURE(BM_FormatRow, default_format, kDefaultFormat);
BENCHMARK_CAPTURE(BM_FormatRow, binary_columns, "%PTtb");
BENCHMARK_CAPTURE(BM_FormatRow, dates, "d;M;D;u");

void BM_PassFilter(benchmark::State& state)
{
    std::vector<LogEvent> events = Events(4096);
    PassFilter filter(0x3FF, PassRange{});
    DiscardWriter out;
    std::size_t i = 0;
    for (auto _ : state) {
        const LogEvent& e = events[i++ & 4095];
        if (filter.Pass(e))
            out.PutRaw(filter.Output(e));
    }
    // Counts the events tested, whether or not they passed.
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PassFilter);

void BM_TriggerCall(benchmark::State& state)
{
    HeaderValueSource header(HeaderValues{});
    TriggerInterpreter lua(header, false);
    // The events' data ends at 255, so the comparison with 1000 stays false and each round takes
    // the same way through the script.
    lua.Open("function trigger(data, dt, dir, changed) return data == 1000 end", "=bench");
    std::vector<LogEvent> events = Events(4096);
    LogEvent slot, last;
    std::size_t i = 0;
    for (auto _ : state) {
        const LogEvent& e = events[i++ & 4095];
        benchmark::DoNotOptimize(lua.Call(e, slot, last));
        // Both take the current event after the call, so the next call gets its predecessor; the
        // first gets default-constructed events.
        slot = e;
        last = e;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TriggerCall);

} // namespace

BENCHMARK_MAIN();
