#pragma once
// The processor time of the calling thread, and the memory of a process as the kernel counts it (/proc/PID/status), for the
// benchmarks: the peak and current resident set, and the current set split into
// the process's own memory (heap, stacks) and the mapped file pages (a record
// file's windows). A view's memory is its own part; the mapped windows are
// bounded by the shared array's window size and given back as it slides.

#include <sys/types.h>

namespace qvx::bench {

struct ProcessMemory {
    long peakKiB = 0; // VmHWM
    long residentKiB = 0; // VmRSS
    long anonymousKiB = 0; // RssAnon
    long filesKiB = 0; // RssFile + RssShmem
};

// The calling thread's processor time in milliseconds: on a loaded machine a
// step's wall time also holds the time it waited for a processor.
double ThreadProcessorMs();
// How long the calling thread waited for a processor while it could run, in
// milliseconds (0 when the kernel does not say): the rest of a step's wall
// time beyond this and its processor time, it was blocked in the kernel.
double ThreadWaitingMs();

// 0: this process. All zero when the process is gone.
ProcessMemory ReadProcessMemory(pid_t pid = 0);

// The largest own memory seen over several samples.
class AnonymousPeak {
public:
    void Sample(pid_t pid = 0);
    long KiB() const { return peak_; }

private:
    long peak_ = 0;
};

} // namespace qvx::bench
