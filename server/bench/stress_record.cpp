// Records the stress scenario through the real qvx_serv and says how much of
// the line it kept: qvx_serv runs with -a on the simulated analyzer (both
// inputs at 20 Mbit/s 8N1, 4 M characters a second), this program follows its
// shared record for the given seconds, then prints the events stored against
// what the line brought over the recorded span, the gap events in the record
// and the longest time the record did not grow (a stalled pump), how many
// stalls reached 10, 20, 30 and 50 ms, its own longest sleep (a stall that
// short may be this program's late wake-up) and both sessions, then every
// stall over 50 ms with the event it came at, its place in the writer's
// window and its chunk of disk space (where they come from). The server runs
// in a session of its own. Run under a display (scripts/measure-stress.sh
// starts one, and keeps the machine busy too).
//
//   qvxserver_stress_record <qvx_serv> <project file> [seconds [server options...]]
// The project sets the analyzer to the scenario's line (20 Mbit/s 8N1).
//
//   qvxserver_stress_record --record <server pid>
// Only says, in one line, what the record of a qvx_serv that already records
// the stress scenario holds so far: the share stored and the gap events
// (scripts/measure-idle.sh, which starts the server and its views itself).
#include "libqvxcommon/core/LogEvent.h"
#include "libqvxcommon/core/LogInfo.h"
#include "libqvxcommon/ipc/ChunkPreparer.h"
#include "libqvxcommon/ipc/SharedArray.h"
#include "libqvxcommon/ipc/SharedNames.h"
#include "libqvxcommon/ipc/SharedType.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using qvx::common::LogEvent;
using qvx::common::LogInfo;

// The stress scenario's line: two inputs, 20 Mbit/s, 10 bits a character.
constexpr double kCharactersPerSecond = 2 * 20e6 / 10;

double Seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

pid_t StartServer(const std::string& program, const std::string& project, const std::vector<std::string>& options,
                  const std::string& home, const std::string& temp)
{
    std::vector<std::string> environment;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        if (entry.rfind("HOME=", 0) != 0 && entry.rfind("TMP=", 0) != 0 && entry.rfind("QVX_SIMULATOR=", 0) != 0)
            environment.push_back(entry);
    }
    environment.push_back("HOME=" + home);
    environment.push_back("TMP=" + temp);
    environment.push_back("XDG_CONFIG_HOME=" + home + "/.config");
    environment.push_back("QVX_SIMULATOR=stress");
    std::vector<char*> env;
    for (std::string& e : environment)
        env.push_back(e.data());
    env.push_back(nullptr);
    std::vector<std::string> arguments{program, "-a", "--exit-without-saving", "--ignore-unsaved-data"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    arguments.push_back(project);
    std::vector<char*> argv;
    for (std::string& a : arguments)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    // A session of its own, as a desktop starts it apart from the user's other
    // work: the kernel schedules each session as one group (autogroup), and in
    // this program's session the server would share one group's processor
    // time with the display server and this probe.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    pid_t pid = -1;
    const int failed = posix_spawn(&pid, program.c_str(), nullptr, &attributes, argv.data(), env.data());
    posix_spawnattr_destroy(&attributes);
    return failed != 0 ? -1 : pid;
}

// The record itself: its span in the analyzer's time against the line, and its gap events.
struct RecordShare {
    std::uint32_t count = 0;
    std::uint64_t gaps = 0;
    double span = 0; // seconds of analyzer time
    double expected = 0; // characters the line brought over the span
    double Stored() const { return expected > 0 ? 100.0 * (count - gaps) / expected : 0.0; }
};

RecordShare MeasureRecord(qvx::ipc::SharedArray<LogEvent>& events)
{
    RecordShare share;
    share.count = events.Count();
    if (share.count < 2)
        return share;
    std::vector<LogEvent> block(1 << 16);
    for (std::uint32_t i = 0; i < share.count;) {
        const std::uint32_t n = events.CopyOut(i, static_cast<std::uint32_t>(block.size()), block.data());
        for (std::uint32_t k = 0; k < n; ++k)
            share.gaps += block[k].Type() == qvx::common::EventGap;
        i += n;
    }
    const std::uint64_t first = events.At(0)->Timestamp();
    const std::uint64_t lastTime = events.At(share.count - 1)->Timestamp();
    share.span = static_cast<double>(lastTime - first) * 1e-9;
    share.expected = share.span * kCharactersPerSecond;
    return share;
}

// The record of a running server, in one line.
int PrintRecordOf(long server)
{
    try {
        qvx::ipc::SharedType<LogInfo> info(qvx::ipc::InfoBlockName(server), qvx::ipc::kSharedReader);
        if (!info.Open()) {
            std::fprintf(stderr, "no record information of qvx_serv %ld\n", server);
            return 1;
        }
        qvx::ipc::SharedArray<LogEvent> events(info.Get()->GetArrayFileName(), qvx::ipc::kSharedReader);
        if (!events.Open()) {
            std::fprintf(stderr, "cannot open the record of qvx_serv %ld\n", server);
            return 1;
        }
        const RecordShare share = MeasureRecord(events);
        std::printf("stored %.1f %%, %llu gap events, %u events over %.1f s\n", share.Stored(),
                    static_cast<unsigned long long>(share.gaps), share.count, share.span);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "the record of qvx_serv %ld: %s\n", server, e.what());
        return 1;
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::string(argv[1]) == "--record")
        return PrintRecordOf(std::atol(argv[2]));
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <qvx_serv> <project file> [seconds]\n", argv[0]);
        return 2;
    }
    const std::string program = std::filesystem::absolute(argv[1]).string();
    const std::string project = std::filesystem::absolute(argv[2]).string();
    const double seconds = argc > 3 ? std::atof(argv[3]) : 60.0;
    const std::string base = std::filesystem::temp_directory_path().string() + "/qvx-stress-" + std::to_string(getpid());
    const std::string home = base + "/home";
    const std::string temp = base + "/tmp";
    std::filesystem::create_directories(home);
    std::filesystem::create_directories(temp);
    std::filesystem::permissions(temp, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace);

    const std::vector<std::string> options(argv + std::min(argc, 4), argv + argc);
    const pid_t server = StartServer(program, project, options, home, temp);
    if (server < 0) {
        std::fprintf(stderr, "cannot start %s\n", program.c_str());
        return 1;
    }
    int status = 0;
    auto end = [&](int code) {
        kill(server, SIGTERM);
        waitpid(server, &status, 0);
        std::filesystem::remove_all(base);
        return code;
    };

    // The server's record information, then its record.
    qvx::ipc::SharedType<LogInfo> info(qvx::ipc::InfoBlockName(server), qvx::ipc::kSharedReader);
    std::unique_ptr<qvx::ipc::SharedArray<LogEvent>> events;
    const auto openBy = Clock::now() + std::chrono::seconds(120);
    while (!events && Clock::now() < openBy) {
        try {
            if (info.Open()) {
                auto array = std::make_unique<qvx::ipc::SharedArray<LogEvent>>(info.Get()->GetArrayFileName(),
                                                                             qvx::ipc::kSharedReader);
                if (array->Open())
                    events = std::move(array);
            }
        } catch (const std::exception&) {
        }
        if (!events)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (waitpid(server, &status, WNOHANG) == server) {
            std::fprintf(stderr, "qvx_serv ended before it published its record\n");
            return 1;
        }
    }
    if (!events) {
        std::fprintf(stderr, "no record of qvx_serv appeared\n");
        return end(1);
    }

    // Follows the count: the longest time it stood still while recording.
    const auto startBy = Clock::now() + std::chrono::seconds(120);
    while (events->Count() == 0 && Clock::now() < startBy)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const auto start = Clock::now();
    const std::uint32_t capacity = events->Capacity();
    std::uint32_t last = events->Count();
    auto lastChange = start;
    Clock::duration longest{};
    std::uint32_t longestAt = 0; // the count the longest stall stood at
    struct Stall {
        double ms;
        std::uint32_t at;
        double second;
    };
    std::vector<Stall> stalls; // over 50 ms
    // How many times the record stood still at least this long: the shape of
    // the stalls below the 50 ms that count.
    constexpr int kStallSteps[] = {10, 20, 30, 50};
    int stallsAtLeast[std::size(kStallSteps)] = {};
    // The longest this program slept for its half millisecond: a stall up to
    // this long may be its own late wake-up, not the server's.
    Clock::duration longestSleep{};
    bool full = false;
    auto nextReport = start + std::chrono::seconds(5);
    while (Seconds(Clock::now() - start) < seconds) {
        const auto asleep = Clock::now();
        std::this_thread::sleep_for(std::chrono::microseconds(500));
        const std::uint32_t now = events->Count();
        const auto t = Clock::now();
        longestSleep = std::max(longestSleep, t - asleep);
        if (t >= nextReport) {
            std::fprintf(stderr, "  %5.1f s: %u events\n", Seconds(t - start), now);
            nextReport += std::chrono::seconds(5);
        }
        if (now != last) {
            if (t - lastChange > longest)
                longestAt = last;
            for (std::size_t k = 0; k < std::size(kStallSteps); ++k)
                stallsAtLeast[k] += t - lastChange >= std::chrono::milliseconds(kStallSteps[k]);
            if (t - lastChange > std::chrono::milliseconds(50))
                stalls.push_back({Seconds(t - lastChange) * 1e3, last, Seconds(lastChange - start)});
            longest = std::max(longest, t - lastChange);
            lastChange = t;
            last = now;
        }
        if (now >= capacity) {
            full = true;
            break;
        }
    }
    const double followed = Seconds(Clock::now() - start);
    const std::uint32_t count = events->Count();
    if (count < 2) {
        std::fprintf(stderr, "nothing was recorded\n");
        return end(1);
    }

    const RecordShare share = MeasureRecord(*events);
    const std::uint64_t gaps = share.gaps;
    const double span = share.span;
    const double expected = share.expected;
    std::printf("followed        %.1f s%s\n", followed, full ? " (the record file is full)" : "");
    std::printf("recorded span   %.2f s of analyzer time\n", span);
    std::printf("events stored   %u\n", share.count);
    std::printf("line brought    %.0f characters\n", expected);
    std::printf("stored          %.1f %%\n", share.Stored());
    std::printf("gap events      %llu\n", static_cast<unsigned long long>(gaps));
    std::printf("longest stall   %.1f ms, at event %u\n", Seconds(longest) * 1e3, longestAt);
    std::printf("stalls > 50 ms  %zu\n", stalls.size());
    std::printf("stalls at least");
    for (std::size_t k = 0; k < std::size(kStallSteps); ++k)
        std::printf(" %d ms: %d%s", kStallSteps[k], stallsAtLeast[k], k + 1 < std::size(kStallSteps) ? "," : "\n");
    std::printf("probe's sleep   %.1f ms at the longest (for 0.5 ms)\n", Seconds(longestSleep) * 1e3);
    std::printf("sessions        server %ld, probe %ld\n", static_cast<long>(getsid(server)),
                static_cast<long>(getsid(0)));
    // The writer's default window and the disk space reserved ahead of it, in events.
    const std::uint64_t window = qvx::ipc::SharedArrayBase::kDefaultWindowItems;
    const double chunk = static_cast<double>(qvx::ipc::ChunkPreparer::kChunkBytes) / sizeof(LogEvent);
    for (std::size_t i = 0; i < stalls.size() && i < 30; ++i) {
        const Stall& s = stalls[i];
        std::printf("  %6.1f ms at %5.1f s, event %u: %llu into window %llu, %.0f into chunk %.0f\n", s.ms, s.second,
                    s.at, static_cast<unsigned long long>(s.at % window),
                    static_cast<unsigned long long>(s.at / window), s.at - std::floor(s.at / chunk) * chunk,
                    std::floor(s.at / chunk));
    }
    return end(0);
}
