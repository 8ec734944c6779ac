// The event view's pattern search and CSV export over a generated record:
// events searched per second with a rule of three lines (the search thread's
// body, as it runs on its thread), rows exported per second with all 19
// columns, and the process's peak memory after each, first over a record of
// a thousand events, then over the full one. The peaks should not grow with
// the record: the finder keeps its record window, the export its writer's buffer.
//
//   qvxeventsearch_bench [events] [rows]   (defaults 178956970: a full 4 GiB record; 10,000,000 rows)
//
// The record is the benchmarks' mix (A45,B45,L10) in a temporary file
// (QVX_BENCH_FOLDER chooses the folder), read as a viewer reads it: the finder
// through its own reader, the export through the frame's.
#include "libqvxcommon/core/EventCounter.h"
#include "libqvxcommon/core/LogInfo.h"
#include "libqvxcommon/files/FilePaths.h"
#include "libqvxcommon/ipc/SharedArray.h"
#include "libqvxcommon/benchsupport/RecordMix.h"
#include "views/event/core/CsvExport.h"
#include "views/event/core/QvxFinder.h"
#include "views/event/core/SearchRuleParser.h"

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

using namespace qvx::app::eventview;
using qvx::common::LogEvent;
using qvx::common::LogInfo;

namespace {

long PeakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

wxString BenchPath(const char* what)
{
    const char* folder = std::getenv("QVX_BENCH_FOLDER");
    return wxString::Format("%s/qvx-bench-%s-%d",
                            folder != nullptr ? wxString::FromUTF8(folder) : qvx::common::GetTempFolder(), what,
                            static_cast<int>(getpid()));
}

struct Record {
    wxString path = BenchPath("events");
    std::unique_ptr<LogInfo> info = std::make_unique<LogInfo>();
    std::unique_ptr<EventArray> events;
    std::unique_ptr<EventArray> reader; // the frame's

    explicit Record(std::uint32_t count)
    {
        info->Clear();
        events = std::make_unique<EventArray>(path, qvx::ipc::kSharedWriter);
        events->Create(count);
        events->Open();
        qvx::common::EventCounter counter(*info);
        qvx::bench::RecordGenerator generator(qvx::bench::RecordMix{});
        for (std::uint32_t n = 0; n < count; ++n) {
            LogEvent e = generator.Next();
            counter.CountEvent(e, events->Count());
            events->Append(e);
        }
        reader = std::make_unique<EventArray>(*events);
        reader->Open();
    }
    ~Record()
    {
        reader.reset();
        events.reset();
        std::filesystem::remove(path.utf8_string());
    }
};

// Counts what a search reports.
class Counted : public qvx::app::FinderReport {
public:
    void Progress(int) override { ++progress; }
    void Found(const LogEvent& event) override { found = event.Number(); }
    void Finished() override { finished = true; }
    int progress = 0;
    long found = -1;
    bool finished = false;
};

void Search(Record& record)
{
    // Line 1 asks for a byte with a framing error: the generated record has none,
    // so every event is tested and the search runs to the end.
    SearchRuleParser parser("A=$41 A=frame\nOR: B=* B=parity\nwatch.start A=$42");
    SearchRule rule;
    if (!parser.Parse(rule)) {
        std::fprintf(stderr, "the rule does not parse at line %d\n", parser.FailedLine() + 1);
        std::abort();
    }
    auto report = std::make_unique<Counted>();
    Counted* seen = report.get();
    QvxFinder finder(*record.reader, std::move(rule), {}, std::move(report));
    const auto start = std::chrono::steady_clock::now();
    finder.Search();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double count = record.events->Count();
    std::printf("  search: %.0f events in %.3f s = %.1f million events/s (%d progress reports%s); peak %ld kB\n", count,
                seconds, count / seconds / 1e6, seen->progress, seen->finished ? "" : ", no end", PeakKilobytes());
}

void Export(Record& record, std::uint32_t rows)
{
    const std::uint32_t count = record.events->Count();
    const std::uint32_t last = (rows < count ? rows : count) - 1;
    const std::string path = BenchPath("csv").utf8_string() + ".csv";
    const std::vector<std::string> titles = GetExportColumnNames(LineNamesOf(*record.info));
    const auto start = std::chrono::steady_clock::now();
    const CsvExportResult result = ExportSelection(*record.reader, *record.info, true, 0, last, titles, path);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const auto bytes = std::filesystem::exists(path) ? std::filesystem::file_size(path) : 0;
    std::filesystem::remove(path);
    std::printf("  export: %llu rows (%.1f MB) in %.3f s = %.2f million rows/s%s; peak %ld kB\n",
                static_cast<unsigned long long>(result.rows), static_cast<double>(bytes) / 1e6, seconds,
                static_cast<double>(result.rows) / seconds / 1e6, result.IsSaved() ? "" : " (FAILED)", PeakKilobytes());
}

} // namespace

int main(int argc, char** argv)
{
    const auto count = static_cast<std::uint32_t>(argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 178956970ul);
    const auto rows = static_cast<std::uint32_t>(argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 10000000ul);
    for (std::uint32_t size : {1000u, count}) {
        Record record(size);
        std::printf("record of %u events; peak %ld kB\n", size, PeakKilobytes());
        Search(record);
        Export(record, rows);
    }
    return 0;
}
