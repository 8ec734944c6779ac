// The data view's jobs over a full-size record: the raw save and the CSV
// export of a Select all, and a literal pattern search that runs through the
// whole record on the calling thread (one core). Each run is a process of
// its own, so its peak memory is that job's: run it against a record of a
// thousand events as well, the figure should be the same.
//
//   qvxdataview_bench_jobs FILE [events] [jobs]   (default 178956970 events:
//                                                  4 GiB; jobs "save,csv,find";
//                                                  "read" reads every event once)
//
// The record is the benchmarks' generated one (A45,B45,L10 at 250 ns a
// step, as the event view's bench makes it), counted by the server's own
// counting; this process writes it and holds it (its count lives as long as
// its writer) while each job runs in a child process of its own that reads it
// as a view does. The save and the export write into FILE.out (removed after).
// "csv=N" exports only the last N events of the record: a Select all of a
// full-size record is about 15 GB of CSV, more than a shared machine's
// memory folder holds beside the record.
#include "libqvxcommon/core/EventCounter.h"
#include "libqvxcommon/core/LogEvent.h"
#include "libqvxcommon/core/LogInfo.h"
#include "libqvxcommon/ipc/SharedArray.h"
#include "libqvxcommon/benchsupport/RecordMix.h"
#include "views/data/core/CsvRowFormat.h"
#include "views/data/core/DataFinder.h"
#include "views/data/core/ExportThread.h"
#include "views/data/core/SaveThread.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

using namespace qvx::app::dataview;
using qvx::common::LogEvent;
using EventArray = qvx::ipc::SharedArray<LogEvent>;

namespace {

// Seconds of CPU this process has used (a loaded machine stretches the wall
// clock, not this).
double CpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
        static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

long PeakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

int MakeAndRun(const char* self, const std::string& path, std::uint32_t count, const std::string& jobs)
{
    qvx::common::LogInfo info;
    info.Clear();
    EventArray events(wxString::FromUTF8(path), qvx::ipc::kSharedWriter);
    events.Create(count);
    events.Open();
    qvx::common::EventCounter counter(info);
    qvx::bench::RecordGenerator generator(qvx::bench::RecordMix{45, 45, 10, 250});
    const auto made = std::chrono::steady_clock::now();
    for (std::uint32_t n = 0; n < count; ++n) {
        LogEvent e = generator.Next();
        counter.CountEvent(e, events.Count());
        events.Append(e);
    }
    std::printf("record of %u events in %s made in %.1f s; writer's peak %ld kB\n", count, path.c_str(),
                std::chrono::duration<double>(std::chrono::steady_clock::now() - made).count(), PeakKilobytes());
    std::fflush(stdout);
    int failures = 0;
    std::size_t from = 0;
    while (from <= jobs.size()) {
        const std::size_t comma = std::min(jobs.find(',', from), jobs.size());
        const std::string job = jobs.substr(from, comma - from);
        from = comma + 1;
        const pid_t child = fork();
        if (child == 0) {
            execl(self, self, "--job", job.c_str(), path.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        int status = 0;
        waitpid(child, &status, 0);
        failures += WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 1;
    }
    std::filesystem::remove(path);
    return failures == 0 ? 0 : 1;
}

template <class Job>
int RunJob(const char* name, Job& job, const std::string& out, std::uint64_t events, const bool& failed)
{
    const auto start = std::chrono::steady_clock::now();
    const double cpuBefore = CpuSeconds();
    job.Run();
    job.Join();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double cpu = CpuSeconds() - cpuBefore;
    std::error_code error;
    const auto bytes = std::filesystem::file_size(out, error);
    std::filesystem::remove(out, error);
    std::printf("%s: %llu events, %llu bytes written in %.2f s (%.2f s CPU): %.1f MB/s written, %.1f M events/s "
                "(%.1f per CPU second); peak %ld kB%s\n",
                name, static_cast<unsigned long long>(events), static_cast<unsigned long long>(bytes), seconds, cpu,
                static_cast<double>(bytes) / seconds / 1e6, static_cast<double>(events) / seconds / 1e6,
                static_cast<double>(events) / cpu / 1e6, PeakKilobytes(), failed ? " (FAILED)" : "");
    return failed ? 1 : 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FILE [events] [save,csv,find]\n", argv[0]);
        return 2;
    }
    if (std::strcmp(argv[1], "--job") != 0)
        return MakeAndRun(argv[0], argv[1],
                          static_cast<std::uint32_t>(argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 178956970ul),
                          argc > 3 ? argv[3] : "save,csv,find");
    if (argc < 4)
        return 2;
    std::string mode = argv[2];
    const std::string path = argv[3];
    std::uint32_t lastEvents = 0; // "csv=N": the last N events only
    if (const std::size_t equals = mode.find('='); equals != std::string::npos) {
        lastEvents = static_cast<std::uint32_t>(std::strtoul(mode.c_str() + equals + 1, nullptr, 10));
        mode.resize(equals);
    }

    EventArray events(wxString::FromUTF8(path), qvx::ipc::kSharedReader);
    events.Open();
    const std::uint32_t count = events.Count();
    if (count == 0) {
        std::fprintf(stderr, "%s holds no events\n", path.c_str());
        return 1;
    }
    const LogEvent first = *events.At(0);
    const LogEvent last = *events.At(count - 1);
    const std::string out = path + ".out";
    bool failed = false;
    const auto watch = [&failed](const JobMessage& m) {
        if (m.kind == JobMessage::Kind::Failure) {
            std::fprintf(stderr, "%s\n", m.error.c_str());
            failed = true;
        }
    };
    if (mode == "save") {
        SaveThread save(out, events, first, last, 2, 1, watch);
        return RunJob("raw save (A+B)", save, out, count, failed);
    }
    if (mode == "csv") {
        CsvRowFormat format(1700000000, 2, {"L1", "L2", "L3", "L4", "L5", "L6", "L7", "L8"});
        format.SetDataFormat(0);
        format.MapExportList(format.GetColumnNames());
        const std::uint32_t from = lastEvents > 0 && lastEvents < count ? count - lastEvents : 0;
        ExportThread csv(out, events, *events.At(from), last, 2, format, 1, watch);
        return RunJob(from > 0 ? "CSV export (A+B, every column, the record's last events)"
                               : "CSV export (A+B, every column)",
                      csv, out, count - from, failed);
    }
    if (mode == "read") {
        // The floor under every job: each event read once through the array.
        const auto start = std::chrono::steady_clock::now();
        const double cpuBefore = CpuSeconds();
        std::uint64_t sum = 0;
        for (std::uint32_t i = 0; i < count; ++i)
            sum += events.At(i)->Data();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const double cpu = CpuSeconds() - cpuBefore;
        std::printf("read of every event: %u events in %.2f s (%.2f s CPU): %.1f M events/s (%.1f per CPU second); "
                    "peak %ld kB (sum %llu)\n",
                    count, seconds, cpu, count / seconds / 1e6, count / cpu / 1e6, PeakKilobytes(),
                    static_cast<unsigned long long>(sum));
        return 0;
    }
    if (mode == "find") {
        // Two 9-bit values no event of this record holds: the search reads it all.
        bool found = false;
        QvxFinder finder(events, 1,
                         [&found](const FinderMessage& m) { found = found || m.kind == FinderMessage::Kind::Found; });
        finder.SetViewFilter(2);
        if (!finder.SetPatternSearch("\\X1FF\\X1FE"))
            return 1;
        const auto start = std::chrono::steady_clock::now();
        const double cpuBefore = CpuSeconds();
        finder.Entry();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const double cpu = CpuSeconds() - cpuBefore;
        // Nine of every ten events of this mix are data bytes (A45,B45).
        const double bytes = static_cast<double>(count) * 0.9;
        std::printf("pattern search (A+B, one core): %u events (%.0f bytes) in %.2f s (%.2f s CPU): %.1f M bytes/s "
                    "(%.1f per CPU second), %.1f M events/s; peak %ld kB%s\n",
                    count, bytes, seconds, cpu, bytes / seconds / 1e6, bytes / cpu / 1e6, count / seconds / 1e6,
                    PeakKilobytes(), found ? " (found?)" : "");
        return 0;
    }
    std::fprintf(stderr, "unknown mode %s\n", mode.c_str());
    return 2;
}
