#pragma once

#include <chrono>
#include <cstdint>
#include <sys/types.h>

namespace qvx::app {

// Tells a view that the server it attached to has ended (killed, or crashed):
// the view's mappings stay valid, so it keeps what it shows, but nothing new
// comes. The server is known by its process id and the start time the kernel
// gives that process, so a process id taken again by another program is no
// server of ours. Looks at /proc at most once per interval.
class ServerWatch {
public:
    static constexpr std::chrono::milliseconds kInterval{1000};

    // Takes the process's start time now; a process that is not there is
    // taken as ended at once.
    explicit ServerWatch(pid_t pid);

    // True from the first look after the process ended; `now` only paces the
    // looks.
    bool HasEnded(std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now());
    pid_t Pid() const { return pid_; }

    // The kernel's start time of a process (field 22 of /proc/PID/stat), or 0
    // when there is no such process.
    static std::uint64_t ProcessStartTime(pid_t pid);

private:
    pid_t pid_;
    std::uint64_t startTime_;
    bool ended_ = false;
    std::chrono::steady_clock::time_point nextLook_{};
};

} // namespace qvx::app
