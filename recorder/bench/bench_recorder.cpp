// Runs the real qvx_record against the simulated analyzer's "stress" scenario
// (both inputs flooded at 20 Mbit/s, real-time pacing) and measures, over a
// window of the running recording: events per second written, gap items the
// device had to send (its buffer overflowed), and the CPU time of the
// recorder's own threads apart from the simulator's thread.
#include "libqvxcommon/core/LogEvent.h"
#include "libqvxcommon/core/RecordHeader.h"
#include "libqvxcommon/testing/TreeFolders.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Nominal length only: the rates are divided by the time really measured, which is slightly
// longer.
constexpr double kWindowSeconds = 5.0;

// CPU seconds summed since each thread began, so one value says little; Report works with the
// difference of two snapshots.
struct ThreadTimes {
    double recorder = 0; // main thread and reader thread
    double simulator = 0;
};

// User plus system time of every thread of the process, by thread name.
ThreadTimes ReadThreadTimes(pid_t pid)
{
    ThreadTimes t;
    const double tick = static_cast<double>(sysconf(_SC_CLK_TCK));
    const std::string taskDir = "/proc/" + std::to_string(pid) + "/task";
    DIR* dir = opendir(taskDir.c_str());
    if (!dir) {
        // The process is gone or unreadable: both sums stay zero.
        return t;
    }
    while (dirent* entry = readdir(dir)) {
        if (entry->d_name[0] == '.') {
            continue;
        }
        std::ifstream in(taskDir + "/" + entry->d_name + "/stat");
        std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The thread name stands in parentheses and may itself hold spaces or parentheses, so it
        // reaches from the first "(" to the last ")".
        const auto open = stat.find('(');
        const auto close = stat.rfind(')');
        // A thread that ended after readdir listed it gives an empty text and is left out.
        if (open == std::string::npos || close == std::string::npos) {
            continue;
        }
        const std::string name = stat.substr(open + 1, close - open - 1);
        // Skips ") ", so fields[0] is field 3 of the line and field n is fields[n - 3]: 14 becomes
        // 11 and 15 becomes 12, which is why 13 entries are needed.
        std::istringstream rest(stat.substr(close + 2));
        std::string field;
        std::vector<std::string> fields;
        while (rest >> field) {
            fields.push_back(field);
        }
        if (fields.size() < 13) {
            continue;
        }
        // Fields 14 and 15 of the stat line: utime, stime.
        const double seconds = (std::stod(fields[11]) + std::stod(fields[12])) / tick;
        // The main thread's id equals the process id, so it is known by its folder name; the
        // reader thread is known by its name. The time of any other thread goes to the simulator.
        const bool ours = std::to_string(pid) == entry->d_name || name == "qvx-reader";
        (ours ? t.recorder : t.simulator) += seconds;
    }
    closedir(dir);
    return t;
}

// Starts qvx_record in a child process. An empty output leaves out -o, and a negative stdoutFd
// leaves standard output as inherited. The caller owns the returned pid: it has to stop the child
// and reap it with waitpid.
pid_t StartRecorder(const std::string& output, int stdoutFd)
{
    const pid_t pid = fork();
    if (pid == 0) {
        // Set after the fork, so the benchmark's own environment stays as it was.
        setenv("QVX_SIMULATOR", "stress", 1);
        if (stdoutFd >= 0) {
            dup2(stdoutFd, 1);
        }
        const std::string program = qvx::testsupport::ProgramFolder() + "/qvx_record";
        std::vector<std::string> args = {program, "-b", "20000000", "-p", "8N1"};
        if (!output.empty()) {
            args.push_back("-o");
            args.push_back(output);
        }
        std::vector<char*> argv;
        for (auto& a : args) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        // Reached only when execv fails. _exit skips the exit handlers and stdio buffers copied
        // from the benchmark.
        _exit(127);
    }
    return pid;
}

// Turns two snapshots into rates. A recorder sum growing from 2.0 to 3.5 CPU seconds over 5
// seconds gives 0.3 cores.
void Report(benchmark::State& state, double events, double seconds, const ThreadTimes& a, const ThreadTimes& b,
            double gaps)
{
    state.counters["events_per_s"] = events / seconds;
    state.counters["recorder_cores"] = (b.recorder - a.recorder) / seconds;
    state.counters["simulator_cores"] = (b.simulator - a.simulator) / seconds;
    state.counters["gap_items"] = gaps;
}

// A file that does not exist yet counts as 0 bytes, so the caller can poll before the recorder has
// created it.
std::uint64_t FileSize(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
}

// The recording into a file: the bytes the file grew by in the window.
void BM_RecordStressToFile(benchmark::State& state)
{
    const std::string path =
        (std::filesystem::temp_directory_path() / ("qvx_bench_record_" + std::to_string(getpid()) + ".qvxlog"))
            .string();
    for (auto _ : state) {
        std::filesystem::remove(path);
        const pid_t pid = StartRecorder(path, -1);
        // Waits for the header and 1000 events of 24 bytes, so that start-up stays outside the
        // window.
        while (FileSize(path) < qvx::common::RecordHeaderSize + 1000 * 24) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(500)); // settle
        // The clock starts before the first snapshot and is read again after the last one, so the
        // measured time encloses both.
        const auto t0 = std::chrono::steady_clock::now();
        const ThreadTimes a = ReadThreadTimes(pid);
        const std::uint64_t s0 = FileSize(path);
        std::this_thread::sleep_for(std::chrono::duration<double>(kWindowSeconds));
        const ThreadTimes b = ReadThreadTimes(pid);
        const std::uint64_t s1 = FileSize(path);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        kill(pid, SIGINT);
        // Once the child is reaped nothing more is written to the file, and the scan below sees
        // the whole recording.
        waitpid(pid, nullptr, 0);

        // Gap items anywhere in the recording mean the recorder fell behind.
        std::ifstream in(path, std::ios::binary);
        in.seekg(qvx::common::RecordHeaderSize);
        // A multiple of 24 bytes, so no event is split between two full blocks.
        std::vector<char> buffer(24 * 65536);
        double gaps = 0;
        // The last, shorter block makes read fail but still leaves its bytes in gcount; the pass
        // after it gets 0 and ends the loop.
        while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || in.gcount() > 0) {
            const auto n = static_cast<std::size_t>(in.gcount()) / 24;
            for (std::size_t i = 0; i < n; ++i) {
                gaps += qvx::common::LogEvent::FromBytes(buffer.data() + i * 24).Type() == qvx::common::EventGap;
            }
        }
        Report(state, static_cast<double>(s1 - s0) / 24.0, seconds, a, b, gaps);
        // Only the window is reported as the iteration's time, without start-up, settling or the
        // scan for gaps.
        state.SetIterationTime(seconds);
    }
    std::filesystem::remove(path);
}
BENCHMARK(BM_RecordStressToFile)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// The default output to a pipe, flushed whenever no further input waits.
void BM_RecordStressToPipe(benchmark::State& state)
{
    for (auto _ : state) {
        int fds[2];
        if (pipe(fds) != 0) {
            state.SkipWithError("pipe");
            return;
        }
        const pid_t pid = StartRecorder("", fds[1]);
        // The child keeps its own copy. With this one left open, read would never see the end of
        // the pipe after the recorder exits.
        close(fds[1]);
        std::vector<char> buffer(24 * 65536);
        std::uint64_t total = 0;
        double gaps = 0;
        std::string partial; // bytes of an event cut by a read
        // Reads and counts for about the given time. The deadline is checked between reads, and a
        // read blocks until data or the end arrives, so a call can run longer. total and gaps
        // carry on from one call to the next.
        auto readFor = [&](double seconds) {
            const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
            while (std::chrono::steady_clock::now() < end) {
                const ssize_t got = read(fds[0], buffer.data(), buffer.size());
                if (got <= 0) {
                    break;
                }
                const std::uint64_t start = total;
                total += static_cast<std::uint64_t>(got);
                // Type bytes of the events in this block (after the header).
                for (std::uint64_t at = std::max<std::uint64_t>(start, qvx::common::RecordHeaderSize); at < total;
                     ++at) {
                    // The type byte is at offset 8 of an event. Counting from the start of the
                    // stream instead of the block keeps this right when a read cuts an event: 32
                    // bytes after the header, 32 % 24 is 8, the type of the second event.
                    if ((at - qvx::common::RecordHeaderSize) % 24 == 8 &&
                        static_cast<std::uint8_t>(buffer[at - start]) == qvx::common::EventGap) {
                        ++gaps;
                    }
                }
            }
        };
        readFor(1.0); // header and settling
        const ThreadTimes a = ReadThreadTimes(pid);
        const std::uint64_t before = total;
        const auto t0 = std::chrono::steady_clock::now();
        readFor(kWindowSeconds);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        const ThreadTimes b = ReadThreadTimes(pid);
        kill(pid, SIGINT);
        // Keeps emptying the pipe after the signal, so a recorder blocked on a full pipe can write
        // its rest and exit; the end of the pipe ends this early. Gaps found here and while
        // settling count too, whereas the event rate covers the window alone.
        readFor(10.0);
        close(fds[0]);
        waitpid(pid, nullptr, 0);
        Report(state, static_cast<double>(total - before) / 24.0, seconds, a, b, gaps);
        state.SetIterationTime(seconds);
    }
}
BENCHMARK(BM_RecordStressToPipe)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace

BENCHMARK_MAIN();
