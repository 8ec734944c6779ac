/*
 * Asks the kernel for a thread's processor and waiting time and for a process's memory, the latter
 * two by parsing text files under /proc. What cannot be read is reported as 0 instead of as an
 * error, so a caller cannot tell a true 0 from a missing figure.
 */
#include "libqvxcommon/benchsupport/ProcessUsage.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <time.h>

namespace qvx::bench {

double ThreadProcessorMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

double ThreadWaitingMs()
{
    FILE* stat = std::fopen("/proc/thread-self/schedstat", "r");
    if (stat == nullptr)
        return 0;
    // Both figures are in nanoseconds; the second is the time spent waiting on a run queue, so
    // 2,500,000 becomes 2.5 ms.
    unsigned long long running = 0, waiting = 0;
    const bool read = std::fscanf(stat, "%llu %llu", &running, &waiting) == 2;
    std::fclose(stat);
    return read ? static_cast<double>(waiting) / 1e6 : 0;
}

ProcessMemory ReadProcessMemory(pid_t pid)
{
    ProcessMemory memory;
    const std::string path = pid == 0 ? std::string("/proc/self/status") : "/proc/" + std::to_string(pid) + "/status";
    FILE* status = std::fopen(path.c_str(), "r");
    if (status == nullptr)
        return memory;
    char line[256];
    long value = 0;
    while (std::fgets(line, sizeof line, status) != nullptr) {
        // sscanf gives 1 just when the label matches and a number follows, so other lines fall
        // through.
        if (std::sscanf(line, "VmHWM: %ld", &value) == 1)
            memory.peakKiB = value;
        else if (std::sscanf(line, "VmRSS: %ld", &value) == 1)
            memory.residentKiB = value;
        else if (std::sscanf(line, "RssAnon: %ld", &value) == 1)
            memory.anonymousKiB = value;
        else if (std::sscanf(line, "RssFile: %ld", &value) == 1 || std::sscanf(line, "RssShmem: %ld", &value) == 1)
            memory.filesKiB += value;
    }
    std::fclose(status);
    return memory;
}

void AnonymousPeak::Sample(pid_t pid)
{
    // A process that is gone reads as 0 and leaves the peak as it was.
    peak_ = std::max(peak_, ReadProcessMemory(pid).anonymousKiB);
}

} // namespace qvx::bench
