/*
 * Starts programs detached from the caller and still reports whether exec worked.
 * StartToolChainProgram and StartToolChainProgramIn accept only listed names in a given folder,
 * while StartExternalProgram searches for any program; all end in StartPath. That forks twice: the
 * middle process reports the program's pid and exits, and the grandchild becomes the program
 * through ExecProgram. A pipe that closes on exec carries the reports, so its end without an error
 * report means that the program is running or its process has gone.
 */
#include "libqvxcommon/files/ProgramStart.h"

#include "libqvxcommon/files/FilePaths.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace qvx::common {

namespace {

// What the children tell the caller through the pipe.
struct StartReport {
    char kind; // 'P': the program's pid, 'E': exec failed with errno
    int value;
};

void WriteReport(int fd, char kind, int value)
{
    // One small write, far below PIPE_BUF, arrives whole, so the reports of the two processes
    // cannot mix in the pipe.
    const StartReport report{kind, value};
    [[maybe_unused]] const ssize_t written = write(fd, &report, sizeof report);
}

void CloseAllExcept(int keep)
{
    // Only system calls here: this runs between fork and exec.
    if (keep > 3)
        close_range(3u, static_cast<unsigned>(keep - 1), 0);
    close_range(static_cast<unsigned>(keep + 1), ~0u, 0);
}

// The grandchild: clean signal state, the standard input, nothing else open.
[[noreturn]] void ExecProgram(const char* path, char* const* argv, const ProgramStartOptions& options, int reportFd)
{
    // A freshly forked child leads no process group, which setsid requires.
    if (options.newSession)
        setsid();
    const int standardInput = options.standardInput;
    struct sigaction defaults {};
    defaults.sa_handler = SIG_DFL;
    // Ignored signals stay ignored across exec, and so does the signal mask, so both are reset
    // here or the program would inherit the caller's settings.
    for (int signal : {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGCHLD})
        sigaction(signal, &defaults, nullptr);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    // Must come before CloseAllExcept, which closes the original descriptor. The copy at 0 does
    // not inherit close-on-exec, so it survives execve.
    if (standardInput >= 0 && standardInput != 0)
        dup2(standardInput, 0);
    CloseAllExcept(reportFd);
    // Returns only on failure; on success the kernel closes the report pipe through O_CLOEXEC.
    execve(path, argv, environ);
    WriteReport(reportFd, 'E', errno);
    // _exit skips the exit handlers and stream buffers copied from the caller, which would
    // otherwise run or be written twice.
    _exit(127);
}

ProgramStartResult StartPath(const std::string& path, const std::vector<std::string>& arguments,
                             const ProgramStartOptions& options)
{
    ProgramStartResult result;
    struct stat info {};
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || access(path.c_str(), X_OK) != 0) {
        result.error = "Cannot start " + path + ": " + std::strerror(errno != 0 ? errno : ENOEXEC);
        return result;
    }

    // Everything the children need is built before fork.
    std::vector<std::string> strings;
    strings.reserve(arguments.size() + 1);
    strings.push_back(path);
    strings.insert(strings.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // argv points into strings, so strings must neither change nor go away before the fork.
    // argv[0] is the full path.
    for (auto& s : strings)
        argv.push_back(s.data());
    argv.push_back(nullptr);

    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) {
        result.error = std::string("Cannot start ") + path + ": " + std::strerror(errno);
        return result;
    }

    // The middle process ends at once, so the program is adopted by init or a subreaper and the
    // caller never has to wait for it.
    const pid_t middle = fork();
    if (middle < 0) {
        result.error = std::string("Cannot start ") + path + ": " + std::strerror(errno);
        close(pipeFds[0]);
        close(pipeFds[1]);
        return result;
    }
    if (middle == 0) {
        close(pipeFds[0]);
        const pid_t child = fork();
        if (child == 0)
            ExecProgram(argv[0], argv.data(), options, pipeFds[1]);
        WriteReport(pipeFds[1], child < 0 ? 'E' : 'P', child < 0 ? errno : child);
        _exit(0);
    }

    // The caller's own write end must go before the loop below, or read would never see the end of
    // the pipe.
    close(pipeFds[1]);
    int status = 0;
    // Collects the middle process so that it leaves no zombie. Waiting before reading cannot block
    // the children, since their few bytes fit in the pipe.
    while (waitpid(middle, &status, 0) < 0 && errno == EINTR) {
    }
    int execError = 0;
    StartReport report{};
    // The two reports may come in either order, so this reads until the pipe ends instead of
    // stopping at the pid.
    for (;;) {
        const ssize_t n = read(pipeFds[0], &report, sizeof report);
        if (n < 0 && errno == EINTR)
            continue;
        if (n != static_cast<ssize_t>(sizeof report))
            break;
        if (report.kind == 'P')
            result.pid = report.value;
        else if (report.kind == 'E')
            execError = report.value;
    }
    close(pipeFds[0]);

    // A failed exec usually delivers both reports: pid 4711 and ENOENT end as pid -1 with the text
    // for ENOENT. ECHILD stands for no usable report at all.
    if (execError != 0 || result.pid <= 0) {
        result.pid = -1;
        result.error = "Cannot start " + path + ": " + std::strerror(execError != 0 ? execError : ECHILD);
        return result;
    }
    result.started = true;
    return result;
}

} // namespace

const std::vector<std::string>& ToolChainProgramNames()
{
    static const std::vector<std::string> names{
        "qvx_serv",   "qvx_record", "qvx_log",    "qvx_dump",    "qvx_protocol", "qvx_signal", "qvx_check",
        "qvx_switch", "qvx_editor", "qvx_filter", "qvx_trigger", "qvx_split",    "qvx_format",
    };
    return names;
}

bool IsToolChainProgram(std::string_view name)
{
    const auto& names = ToolChainProgramNames();
    // The whole name must match, letter case included, so "./qvx_log" is not a tool chain program.
    return std::find(names.begin(), names.end(), name) != names.end();
}

ProgramStartResult StartToolChainProgram(std::string_view name, const std::vector<std::string>& arguments,
                                         const ProgramStartOptions& options)
{
    return StartToolChainProgramIn(GetProgramFolder().utf8_string(), name, arguments, options);
}

ProgramStartResult StartToolChainProgramIn(const std::string& folder, std::string_view name,
                                           const std::vector<std::string>& arguments,
                                           const ProgramStartOptions& options)
{
    // Checked before the path is built, so a name with a slash cannot lead out of the folder.
    if (!IsToolChainProgram(name)) {
        ProgramStartResult refused;
        refused.error = "Refused to start \"" + std::string(name) + "\": not a program of the tool chain";
        return refused;
    }
    if (folder.empty()) {
        ProgramStartResult missing;
        missing.error = "Cannot start " + std::string(name) + ": the program folder is unknown";
        return missing;
    }
    std::string path = folder;
    if (path.back() != '/')
        path.push_back('/');
    path += name;
    return StartPath(path, arguments, options);
}

ProgramStartResult StartExternalProgram(const std::string& program, const std::vector<std::string>& arguments,
                                        const ProgramStartOptions& options)
{
    // An absolute name comes back unchecked; StartPath then tests it and gives the reason if it
    // cannot run.
    const wxString path = FindProgramFile(wxString::FromUTF8(program));
    if (path.empty()) {
        ProgramStartResult missing;
        missing.error = "Cannot start " + program + ": program not found";
        return missing;
    }
    return StartPath(path.utf8_string(), arguments, options);
}

} // namespace qvx::common
