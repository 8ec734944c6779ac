/*
 * Starts a program with posix_spawn and drives its pipes from the calling thread. Pump does one
 * round of writing queued input and collecting output; WriteStdin and the waiting methods repeat
 * it until their condition or deadline is met, so output keeps being collected whatever the test
 * waits for. A descriptor of -1 means closed, and status_ stays -1 until Wait has reaped the
 * child. RunProgram and RunPipeline wrap the usual order: write, close the input, wait, collect.
 */
#include "libqvxcommon/testing/Process.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <stdexcept>
#include <thread>

namespace qvx::testsupport {

namespace {

using Clock = std::chrono::steady_clock;

// The pointers lead into the strings of `words`, which must stay alive and unchanged until
// posix_spawn has returned. The closing null ends the array, as exec requires.
std::vector<char*> Pointers(std::vector<std::string>& words)
{
    std::vector<char*> pointers;
    for (auto& w : words)
        pointers.push_back(w.data());
    pointers.push_back(nullptr);
    return pointers;
}

int ExitStatus(int raw)
{
    // An exit with 3 gives 3; an end by SIGTERM (15) gives 143.
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
}

} // namespace

std::string ProgramPath(const std::string& name)
{
    return name.find('/') == std::string::npos ? ProgramFolder() + "/" + name : name;
}

Process::Process(Sandbox& sandbox, const std::string& program, const std::vector<std::string>& arguments,
                 ProcessOptions options)
    : sandbox_(sandbox), options_(std::move(options))
{
    Start(ProgramPath(program), arguments);
}

Process::Process(Sandbox& sandbox, const Pipeline& line, ProcessOptions options)
    : sandbox_(sandbox), options_(std::move(options))
{
    options_.ownProcessGroup = true;
    // With pipefail a failing early stage shows in the status: "false | true" gives 1 instead of
    // 0.
    Start("/bin/bash", {"-c", "set -o pipefail; " + line.commandLine});
}

void Process::Start(const std::string& program, const std::vector<std::string>& arguments)
{
    // A program that ends before reading all its input must not end the test.
    std::signal(SIGPIPE, SIG_IGN);
    // Shared by all processes of the test program, so that several of them in one sandbox write to
    // different files.
    static std::atomic<int> counter{0};
    const std::string n = std::to_string(++counter);
    errPath_ = sandbox_.Path("stderr-" + n + ".txt");
    outPath_ = sandbox_.Path("stdout-" + n + ".bin");

    int inPipe[2] = {-1, -1};
    int outPipe[2] = {-1, -1};
    // Close-on-exec keeps these descriptors out of other children: a stray copy of a writing end
    // would hold back the end of input or output. The copies dup2 makes at 0 and 1 do not carry
    // the flag.
    if ((options_.pipeStdin && pipe2(inPipe, O_CLOEXEC) != 0) ||
        (options_.pipeStdout && pipe2(outPipe, O_CLOEXEC) != 0))
        throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The folder changes in the child before the program is executed, so a relative program path
    // is looked up from this folder, not from the test's own.
    posix_spawn_file_actions_addchdir_np(&actions,
                                         (options_.workDir.empty() ? sandbox_.Dir() : options_.workDir).c_str());
    if (options_.pipeStdin)
        posix_spawn_file_actions_adddup2(&actions, inPipe[0], 0);
    else
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (options_.pipeStdout)
        posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
    else
        posix_spawn_file_actions_addopen(&actions, 1, outPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int sig : {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGQUIT})
        sigaddset(&defaults, sig);
    sigset_t none;
    sigemptyset(&none);
    // An ignored signal stays ignored across exec. Without this the child would inherit the
    // ignored SIGPIPE from above and get write errors, where a program started from a shell would
    // be ended by the signal.
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setsigmask(&attributes, &none);
    short flags = POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK;
    if (options_.ownProcessGroup) {
        // Zero makes the child the leader of a new group whose id is its own pid, which is what
        // lets kill(-pid_) reach the whole group.
        posix_spawnattr_setpgroup(&attributes, 0);
        flags |= POSIX_SPAWN_SETPGROUP;
    }
    posix_spawnattr_setflags(&attributes, flags);

    std::vector<std::string> argv{program};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<std::string> environment = sandbox_.Environment();
    std::vector<char*> argp = Pointers(argv);
    std::vector<char*> envp = Pointers(environment);
    const int rc = posix_spawn(&pid_, program.c_str(), &actions, &attributes, argp.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (options_.pipeStdin) {
        close(inPipe[0]);
        stdinFd_ = inPipe[1];
    }
    if (options_.pipeStdout) {
        // The child's end must be closed here: as long as the test held a writing end itself,
        // reading would never come to the end of the output.
        close(outPipe[1]);
        stdoutFd_ = outPipe[0];
    }
    // posix_spawn returns the error number instead of setting errno.
    if (rc != 0) {
        pid_ = -1;
        throw std::runtime_error("cannot start " + program + ": " + std::strerror(rc));
    }
}

Process::~Process()
{
    // Only a child not yet reaped is killed, since after Wait its pid may belong to another
    // process. The waitpid keeps it from staying behind as a zombie.
    if (status_ < 0 && pid_ > 0) {
        if (options_.ownProcessGroup)
            kill(-pid_, SIGKILL);
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    CloseStdin();
    CloseStdout();
}

void Process::Signal(int sig) const
{
    kill(pid_, sig);
}

void Process::SignalGroup(int sig) const
{
    kill(-pid_, sig);
}

void Process::Pump(int timeoutMs)
{
    pollfd fds[2];
    nfds_t n = 0;
    // Watched only while input is pending: a pipe with room is ready for writing at all times, and
    // poll would return at once in every round.
    if (stdinFd_ >= 0 && !pendingInput_.empty())
        fds[n++] = {stdinFd_, POLLOUT, 0};
    if (stdoutFd_ >= 0)
        fds[n++] = {stdoutFd_, POLLIN, 0};
    // Sleeping takes the place of poll here, so that the callers' loops do not spin.
    if (n == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMs));
        return;
    }
    if (poll(fds, n, timeoutMs) <= 0)
        return;
    for (nfds_t i = 0; i < n; ++i) {
        if (fds[i].revents == 0)
            continue;
        if (fds[i].fd == stdinFd_) {
            const ssize_t w = write(stdinFd_, pendingInput_.data(), std::min<std::size_t>(pendingInput_.size(), 65536));
            if (w > 0) {
                pendingInput_.erase(0, static_cast<std::size_t>(w));
            } else if (w < 0 && errno != EINTR && errno != EAGAIN) {
                // It closed its input: what it did not take is gone, as in a shell.
                pendingInput_.clear();
                CloseStdin();
            }
            continue;
        }
        char buffer[65536];
        const ssize_t got = read(stdoutFd_, buffer, sizeof buffer);
        if (got > 0) {
            out_.append(buffer, static_cast<std::size_t>(got));
            // Checked after a whole read, so more than the limit may be kept: with a limit of 10
            // and a first read of 4096 bytes, out_ holds 4096.
            if (options_.closeStdoutAfter >= 0 && out_.size() >= static_cast<std::size_t>(options_.closeStdoutAfter))
                CloseStdout();
        } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
            // Zero bytes mean that every writing end is closed. The descriptor becomes -1, which
            // also ends the loops that wait for output.
            CloseStdout();
        }
    }
}

void Process::WriteStdin(const std::string& bytes)
{
    if (stdinFd_ < 0)
        return;
    pendingInput_ += bytes;
    // A program that neither reads nor ends is a failing test, not a hang.
    const auto end = Clock::now() + std::chrono::seconds(120);
    // Bytes left at the deadline stay queued, and later rounds of Pump go on sending them.
    while (!pendingInput_.empty() && stdinFd_ >= 0 && Clock::now() < end)
        Pump(20);
}

bool Process::WaitForStdinRead(std::chrono::milliseconds timeout)
{
    const auto end = Clock::now() + timeout;
    do {
        Pump(10);
        int unread = 0;
        // FIONREAD on the writing end tells how many bytes are still in the pipe. An input already
        // closed counts as read, since nothing more can be delivered.
        if (stdinFd_ < 0 || (pendingInput_.empty() && ioctl(stdinFd_, FIONREAD, &unread) == 0 && unread == 0))
            return true;
    } while (Clock::now() < end);
    return false;
}

void Process::CloseStdin()
{
    if (stdinFd_ >= 0)
        close(stdinFd_);
    stdinFd_ = -1;
}

void Process::CloseStdout()
{
    if (stdoutFd_ >= 0)
        close(stdoutFd_);
    stdoutFd_ = -1;
}

bool Process::WaitForOutput(std::size_t n, std::chrono::milliseconds timeout)
{
    const auto end = Clock::now() + timeout;
    // Ends early once the output is closed, as no more can come. When it goes to a file there is
    // no descriptor, so the loop does not run and the answer rests on what out_ already holds.
    while (out_.size() < n && stdoutFd_ >= 0 && Clock::now() < end)
        Pump(20);
    return out_.size() >= n;
}

bool Process::WaitForOutputLines(std::size_t lines, std::chrono::milliseconds timeout)
{
    auto count = [this] { return static_cast<std::size_t>(std::count(out_.begin(), out_.end(), '\n')); };
    const auto end = Clock::now() + timeout;
    while (count() < lines && stdoutFd_ >= 0 && Clock::now() < end)
        Pump(20);
    return count() >= lines;
}

bool Process::WaitForError(const std::string& text, std::chrono::milliseconds timeout)
{
    const auto end = Clock::now() + timeout;
    for (;;) {
        if (ErrorText().find(text) != std::string::npos)
            return true;
        if (Clock::now() >= end)
            return false;
        Pump(20);
    }
}

int Process::Wait(std::chrono::milliseconds timeout)
{
    // A child can be reaped only once, so later calls return the stored status.
    if (status_ >= 0 || pid_ < 0)
        return status_;
    const auto end = Clock::now() + timeout;
    while (Clock::now() < end) {
        Pump(10);
        int raw = 0;
        if (waitpid(pid_, &raw, WNOHANG) == pid_) {
            status_ = ExitStatus(raw);
            // The rest of the output; a detached child may hold the pipe on.
            const auto drainEnd = Clock::now() + std::chrono::seconds(5);
            while (stdoutFd_ >= 0 && Clock::now() < drainEnd)
                Pump(100);
            // Output sent to a file is loaded only here; until then Output() is empty.
            if (!options_.pipeStdout)
                out_ = ReadFile(outPath_);
            return status_;
        }
    }
    return -1;
}

std::string Process::ErrorText() const
{
    return ReadFile(errPath_);
}

namespace {

RunResult RunToTheEnd(Process& process, const std::string& input, std::chrono::milliseconds timeout)
{
    process.WriteStdin(input);
    // Must come before Wait: a program that reads to the end of its input would otherwise not
    // exit.
    process.CloseStdin();
    RunResult result;
    result.status = process.Wait(timeout);
    result.out = process.Output();
    result.err = process.ErrorText();
    return result;
}

} // namespace

RunResult RunProgram(Sandbox& sandbox, const std::string& program, const std::vector<std::string>& arguments,
                     const std::string& input, const ProcessOptions& options, std::chrono::milliseconds timeout)
{
    // If the run times out, the status is -1 and the destructor kills the program on return.
    Process process(sandbox, program, arguments, options);
    return RunToTheEnd(process, input, timeout);
}

RunResult RunProgram(const std::string& program, const std::vector<std::string>& arguments, const std::string& input,
                     const ProcessOptions& options)
{
    Sandbox sandbox;
    return RunProgram(sandbox, program, arguments, input, options);
}

RunResult RunPipeline(Sandbox& sandbox, const std::string& commandLine, const std::string& input,
                      std::chrono::milliseconds timeout)
{
    Process process(sandbox, Pipeline{commandLine});
    return RunToTheEnd(process, input, timeout);
}

RunResult RunPipeline(const std::string& commandLine, const std::string& input)
{
    Sandbox sandbox;
    return RunPipeline(sandbox, commandLine, input);
}

} // namespace qvx::testsupport
