/*
 * Decides from Linux's /proc whether a process is a view of a given server and whether it has
 * ended. ViewProcesses adds a memory of process ids and program names, filled by Started and by
 * each successful live check. IsView falls back on that memory for a process that has ended, while
 * IsRunning accepts live processes only.
 */
#include "server/core/ViewProcessCheck.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace qvx::server {

namespace {

// The kernel separates the arguments in cmdline with NUL bytes. If the file cannot be opened, the
// list is empty and no argument matches.
std::vector<std::string> ArgumentsOf(const std::string& folder)
{
    std::ifstream in(folder + "/cmdline", std::ios::binary);
    std::vector<std::string> arguments;
    for (std::string argument; std::getline(in, argument, '\0');)
        arguments.push_back(argument);
    return arguments;
}

} // namespace

bool IsViewOfServer(pid_t pid, const std::string& program, pid_t serverPid)
{
    if (pid <= 0 || program.empty())
        return false;
    const std::string folder = "/proc/" + std::to_string(pid);
    struct stat info{};
    // The owner of the /proc folder stands for the user of the process; a failing stat means that
    // there is no such process.
    if (stat(folder.c_str(), &info) != 0 || info.st_uid != geteuid())
        return false;
    std::error_code error;
    const std::filesystem::path file = std::filesystem::read_symlink(folder + "/exe", error);
    if (error || file.filename() != program)
        return false;
    const std::string server = std::to_string(serverPid);
    const std::vector<std::string> arguments = ArgumentsOf(folder);
    // Argument 0 is the program's own name, so the search starts at 1. Both "-x4711" and "-x"
    // followed by "4711" count for server 4711; as whole texts are compared, "-x47110" does not.
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == "-x" + server)
            return true;
        if (arguments[i] == "-x" && i + 1 < arguments.size() && arguments[i + 1] == server)
            return true;
    }
    return false;
}

bool ProcessEnded(pid_t pid)
{
    // An id that cannot name a single process is not reported as ended.
    if (pid <= 0)
        return false;
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    if (!in || !std::getline(in, text))
        return true;
    // "pid (name) state ...": the name may hold blanks and parentheses.
    const std::size_t close = text.rfind(')');
    // The state letter stands two places after the last ')': in "42 (a) b) S 1" that is the S. A
    // line too short to hold it counts as not ended.
    if (close == std::string::npos || close + 2 >= text.size())
        return false;
    const char state = text[close + 2];
    // Z is a zombie and X a dead process.
    return state == 'Z' || state == 'X';
}

void ViewProcesses::Started(pid_t pid, const std::string& program)
{
    // Only the file name is kept, because reports are compared by program name. An id of 0 or
    // below is not recorded.
    if (pid > 0)
        known_[pid] = std::filesystem::path(program).filename().string();
}

bool ViewProcesses::IsView(pid_t pid, const std::string& program)
{
    if (IsViewOfServer(pid, program, serverPid_)) {
        known_[pid] = program;
        return true;
    }
    const auto known = known_.find(pid);
    // The process must have ended: if the id now belongs to another running process, the
    // remembered name does not count.
    return known != known_.end() && known->second == program && ProcessEnded(pid);
}

bool ViewProcesses::IsRunning(long pid, const std::string& program)
{
    // A zombie still has its /proc folder, so the end of the process is tested first.
    if (ProcessEnded(static_cast<pid_t>(pid)) || !IsViewOfServer(static_cast<pid_t>(pid), program, serverPid_))
        return false;
    known_[static_cast<pid_t>(pid)] = program;
    return true;
}

} // namespace qvx::server
