// The data view's work at the start and at the end of a full-size record, in
// every view: a refill of the screen in place, a line down, Page Up and Down,
// Ctrl+End, a goto and the inspector's neighbours. The figures at the end
// should match those at the start; the events each operation reads and the
// process's peak memory show that nothing scales with the record.
//
//   qvxdataview_bench [events]     (default 178956970: a full 4 GiB record)
//
// The record is BenchRecord's (one B byte per 99 A bytes), read through its
// reader as a viewer reads it.
#include "libqvxcommon/core/LogEvent.h"
#include "libqvxcommon/core/LogInfo.h"
#include "views/data/bench/BenchRecord.h"
#include "views/data/core/DumpPage.h"
#include "views/data/core/InspectorTexts.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>

using qvx::app::dataview::BenchRecord;
using qvx::app::dataview::DumpPage;
using qvx::app::dataview::PeakKilobytes;
using qvx::common::LogEvent;
using qvx::common::LogInfo;

namespace {

constexpr int kRows = 30;
constexpr int kColumns = 16;
constexpr int kRepeats = 200;

// Microseconds per call of `step`, after `setUp` placed the page; the events
// the calls read on average (the page's, and those `step` reports itself).
void Measure(const char* name, const char* where, DumpPage& page, const std::function<void()>& setUp,
             const std::function<std::uint64_t()>& step)
{
    double total = 0;
    std::uint64_t read = 0;
    for (int i = 0; i < kRepeats; ++i) {
        setUp();
        const std::uint64_t before = page.EventsRead();
        const auto start = std::chrono::steady_clock::now();
        const std::uint64_t own = step();
        total += std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
        read += page.EventsRead() - before + own;
    }
    std::printf("  %-22s %-6s %10.2f us %10.1f events read\n", name, where, total / kRepeats,
                static_cast<double>(read) / kRepeats);
}

} // namespace

int main(int argc, char** argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0); // reports as it goes, also into a file or a pipe
    const auto count = static_cast<std::uint32_t>(argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 178956970ul);
    const long peakBefore = PeakKilobytes();
    const auto made = std::chrono::steady_clock::now();
    BenchRecord record(count);
    std::printf("record of %u events made in %.1f s; peak memory %ld kB before, %ld kB after\n", count,
                std::chrono::duration<double>(std::chrono::steady_clock::now() - made).count(), peakBefore,
                PeakKilobytes());
    const char* names[] = {"A", "B", "A+B"};
    for (int view = 0; view < 3; ++view) {
        DumpPage page(*record.reader, record.Info());
        page.SetGrid(kRows, kColumns);
        page.SetView(view);
        std::printf("view %s: %u bytes\n", names[view], page.ViewCount());
        const std::uint32_t last = page.LastRowStart();
        const std::uint32_t middle = page.VisibleBytes() * 4;
        struct Place {
            const char* name;
            std::uint32_t offset;
        };
        for (const Place& at : {Place{"start", middle}, Place{"end", last - page.VisibleBytes() * 4}}) {
            const auto place = [&] {
                page.SetOffset(at.offset);
                page.Load();
            };
            place();
            const auto loaded = [&](const std::function<void()>& move) {
                return [&page, move]() -> std::uint64_t {
                    move();
                    page.Load();
                    return 0;
                };
            };
            Measure(
                "refill in place", at.name, page, [] {}, loaded([] {}));
            Measure("line down", at.name, page, place, loaded([&] { page.LineDown(); }));
            Measure("page up", at.name, page, place, loaded([&] { page.PageUp(); }));
            Measure("page down", at.name, page, place, loaded([&] { page.PageDown(); }));
            Measure("goto", at.name, page, place, [&]() -> std::uint64_t {
                page.CentreAddress(at.offset + 1000);
                return 0;
            });
            Measure("inspector prev/next", at.name, page, place, [&]() -> std::uint64_t {
                const LogEvent cursor = page.EventAt(page.VisibleBytes() / 2);
                return qvx::app::dataview::FindViewNeighbours(cursor, view, *record.reader, record.Info()).eventsRead;
            });
        }
        Measure(
            "ctrl+end", "start", page,
            [&] {
                page.SetOffset(0);
                page.Load();
            },
            [&]() -> std::uint64_t {
                page.CentreAddress(page.LastByte().IsValid() ? page.ViewCount() - 1 : 0);
                return 0;
            });
    }
    std::printf("peak memory %ld kB\n", PeakKilobytes());
    return 0;
}
