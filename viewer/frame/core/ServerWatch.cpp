#include "viewer/frame/core/ServerWatch.h"

#include <fstream>
#include <sstream>
#include <string>

namespace qvx::app {

ServerWatch::ServerWatch(pid_t pid) : pid_(pid), startTime_(ProcessStartTime(pid))
{
    ended_ = startTime_ == 0;
}

std::uint64_t ServerWatch::ProcessStartTime(pid_t pid)
{
    if (pid <= 0)
        return 0;
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(in, line))
        return 0;
    // The command name in parentheses may hold blanks and ")": fields count
    // from the last ")".
    const auto close = line.rfind(')');
    if (close == std::string::npos)
        return 0;
    std::istringstream fields(line.substr(close + 1));
    std::string state;
    fields >> state;
    // A zombie (killed, not yet reaped by its parent) has ended too.
    if (state == "Z" || state == "X")
        return 0;
    // From the state (field 3) on to the start time (field 22).
    std::string skipped;
    for (int number = 4; number < 22; ++number)
        if (!(fields >> skipped))
            return 0;
    std::uint64_t start = 0;
    if (!(fields >> start))
        return 0;
    return start;
}

bool ServerWatch::HasEnded(std::chrono::steady_clock::time_point now)
{
    if (ended_ || now < nextLook_)
        return ended_;
    nextLook_ = now + kInterval;
    ended_ = ProcessStartTime(pid_) != startTime_;
    return ended_;
}

} // namespace qvx::app
