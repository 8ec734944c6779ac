// The data view's script runs at the start and at the end of a full-size record, in
// every view: one run per cursor move of the shipped hex converter and of a script
// that reads every shown byte through data.at. The runs per second at the end should
// match those at the start (data.at searches by number, never by a scan), and the
// peak memory against a record of a thousand events should be the same.
//
//   qvxdataview_script_bench [events]     (default 178956970: a full 4 GiB record)
//
// The record is BenchRecord's (one B byte per 99 A bytes). Each figure runs up to
// 200 moves or 20 seconds, whichever comes first, and is printed at once.
#include "libqvxcommon/core/LogEvent.h"
#include "libqvxcommon/core/LogInfo.h"
#include "libqvxcommon/files/FilePaths.h"
#include "viewer/frame/core/ScriptFolder.h"
#include "viewer/lua/ScriptText.h"
#include "views/data/bench/BenchRecord.h"
#include "views/data/core/ViewBytes.h"
#include "views/data/script/ScriptRunner.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

using qvx::app::dataview::BenchRecord;
using qvx::app::dataview::PeakKilobytes;
using qvx::app::dataview::ScriptPlace;
using qvx::app::dataview::ScriptRunner;
using qvx::common::LogEvent;
using qvx::common::LogInfo;

namespace {

constexpr int kShownBytes = 30 * 16;
constexpr int kMoves = 200;
constexpr double kMaxSeconds = 20;

const char* const kShownBytesScript = R"(
function onchange(p, s, e, first, last)
    local sum = 0
    for n = first, last do
        local d = data.at(n)
        if d then sum = sum + d:val() end
    end
    return {sum = sum}
end)";

// Runs per second of up to `kMoves` cursor moves from `start` on.
double RunsPerSecond(ScriptRunner& runner, BenchRecord& record, int view, std::uint32_t start)
{
    // One run on the place first: the jump there is a goto, not a cursor move.
    ScriptPlace first;
    first.position = start;
    first.firstShown = start;
    first.lastShown = start + kShownBytes - 1;
    runner.Run(first, record.events.get(), record.info.get(), view);
    const auto begin = std::chrono::steady_clock::now();
    int failed = 0;
    int move = 0;
    for (; move < kMoves; ++move) {
        if (std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count() > kMaxSeconds)
            break;
        ScriptPlace place;
        place.position = start + static_cast<std::uint32_t>(move);
        place.firstShown = start;
        place.lastShown = start + kShownBytes - 1;
        if (!runner.Run(place, record.events.get(), record.info.get(), view))
            ++failed;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    if (failed != 0)
        std::printf("  (%d runs failed: %s)\n", failed, runner.GetErrorText().c_str());
    return move / seconds;
}

} // namespace

int main(int argc, char** argv)
{
    // Reports as it goes, also into a file or a pipe.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const auto count = static_cast<std::uint32_t>(argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 178956970ul);
    std::printf("making a record of %u events\n", count);
    const auto made = std::chrono::steady_clock::now();
    BenchRecord record(count);
    std::printf("record of %u events made in %.1f s; peak memory %ld kB\n", count,
                std::chrono::duration<double>(std::chrono::steady_clock::now() - made).count(), PeakKilobytes());

    const std::string folder = qvx::app::ScriptFolder(qvx::common::GetInstalledDataFolder(), "DataView").utf8_string();
    const qvx::app::ScriptFile converter = qvx::app::ReadScriptText(folder + "/hex-converter.qvxtml");
    if (!converter.ok) {
        std::printf("hex-converter.qvxtml: %s\n", converter.error.c_str());
        return 1;
    }
    struct Script {
        const char* name;
        std::string text;
    };
    const Script scripts[] = {{"hex-converter", converter.text}, {"data.at over the shown bytes", kShownBytesScript}};
    const char* views[] = {"A", "B", "A+B"};
    for (const Script& script : scripts) {
        ScriptRunner runner;
        runner.Load(script.text);
        std::printf("%s\n", script.name);
        for (int view = 0; view < 3; ++view) {
            const std::uint32_t bytes = qvx::app::dataview::ViewByteCount(record.Info(), record.events->Count(), view);
            const std::uint32_t room = kShownBytes + kMoves;
            const std::uint32_t end = bytes > room ? bytes - room : 0;
            const double atStart = RunsPerSecond(runner, record, view, 0);
            const double atEnd = RunsPerSecond(runner, record, view, end);
            std::printf("  view %-3s (%u bytes): %9.1f runs/s at the start, %9.1f runs/s at the end\n", views[view],
                        bytes, atStart, atEnd);
        }
    }
    std::printf("peak memory %ld kB\n", PeakKilobytes());
    return 0;
}
