/*
 * Starts the built programs as child processes with their standard streams on pipes, and makes and
 * reads the record bytes they exchange. RunTool and RunPipeline both end in Spawn, which feeds the
 * input, collects the outputs and returns once the child has ended. PipelineProcess splits the
 * same work into steps for a test that must act while the programs run: its output buffers grow
 * only inside ReadSome, which the two waiting methods and Wait call. Both ways ignore SIGPIPE in
 * the test process from then on and restore it for the child.
 */
#include "tools/tests/ToolRunner.h"

#include "libqvxcommon/core/RecordHeader.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace qvx::testing_tools {

namespace {

ToolResult Spawn(const std::vector<std::string>& argv, const std::string& input, const RunOptions& options)
{
    // A tool that ends before reading all its input must not kill the test.
    std::signal(SIGPIPE, SIG_IGN);
    int inPipe[2], outPipe[2], errPipe[2];
    // Close-on-exec keeps the parent's pipe ends out of the child; the dup2 copies on 0, 1 and 2
    // lose the flag and stay open. A child that kept inPipe[1] would never see the end of its own
    // input.
    if (pipe2(inPipe, O_CLOEXEC) || pipe2(outPipe, O_CLOEXEC) || pipe2(errPipe, O_CLOEXEC))
        throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, inPipe[0], 0);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
    if (!options.workDir.empty())
        posix_spawn_file_actions_addchdir_np(&actions, options.workDir.c_str());

    std::vector<std::string> envStrings;
    for (char** e = environ; *e; ++e)
        envStrings.emplace_back(*e);
    for (const std::string& extra : options.env) {
        // The name keeps its '=', so PATH= does not also remove a variable such as PATHEXT. An
        // entry replaces the inherited one and an earlier one of the same name, so the last wins.
        std::string name = extra.substr(0, extra.find('=') + 1);
        std::erase_if(envStrings, [&](const std::string& s) { return s.rfind(name, 0) == 0; });
        envStrings.push_back(extra);
    }
    // The pointers are taken only after envStrings is complete, as a push_back or an erase can
    // move the strings.
    std::vector<char*> envp, args;
    for (auto& s : envStrings)
        envp.push_back(s.data());
    envp.push_back(nullptr);
    std::vector<std::string> argCopy = argv;
    for (auto& s : argCopy)
        args.push_back(s.data());
    args.push_back(nullptr);

    // The program starts with the usual SIGPIPE, as from a shell.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    pid_t pid = 0;
    int rc = posix_spawn(&pid, args[0], &actions, &attributes, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // The child holds its own copies now. With outPipe[1] or errPipe[1] still open here, read
    // would never report the end of the output.
    close(inPipe[0]);
    close(outPipe[1]);
    close(errPipe[1]);
    if (rc != 0)
        throw std::runtime_error("cannot start " + argv[0] + ": " + std::strerror(rc));

    ToolResult result;
    std::size_t written = 0;
    int inFd = inPipe[1];
    int outFd = outPipe[0];
    int errFd = errPipe[0];
    if (input.empty()) {
        close(inFd);
        inFd = -1;
    }
    char buffer[65536];
    // Runs until both outputs have ended; unwritten input alone does not keep it going. A poll
    // that sees nothing for 120 seconds, or fails, ends it as well.
    while (outFd >= 0 || errFd >= 0) {
        pollfd fds[3];
        int n = 0;
        if (inFd >= 0)
            fds[n++] = {inFd, POLLOUT, 0};
        if (outFd >= 0)
            fds[n++] = {outFd, POLLIN, 0};
        if (errFd >= 0)
            fds[n++] = {errFd, POLLIN, 0};
        if (poll(fds, static_cast<nfds_t>(n), 120000) <= 0)
            break;
        for (int i = 0; i < n; ++i) {
            if (!fds[i].revents)
                continue;
            if (fds[i].fd == inFd) {
                ssize_t w = write(inFd, input.data() + written, std::min<std::size_t>(input.size() - written, 65536));
                if (w > 0)
                    written += static_cast<std::size_t>(w);
                // A write fails when the tool has closed its input; the rest is dropped and this
                // is no error, since a tool may stop early.
                if (w < 0 || written == input.size()) {
                    close(inFd);
                    inFd = -1;
                }
            } else {
                ssize_t r = read(fds[i].fd, buffer, sizeof buffer);
                if (r <= 0) {
                    close(fds[i].fd);
                    (fds[i].fd == outFd ? outFd : errFd) = -1;
                } else if (fds[i].fd == outFd) {
                    result.out.append(buffer, static_cast<std::size_t>(r));
                    // The limit is checked after a whole read, so out can hold more than it: a
                    // limit of 10000 may leave up to 9999 + 65536 bytes. From then on the tool's
                    // writes find no reader.
                    if (options.closeOutputAfter >= 0 &&
                        result.out.size() >= static_cast<std::size_t>(options.closeOutputAfter)) {
                        close(outFd);
                        outFd = -1;
                    }
                } else {
                    result.err.append(buffer, static_cast<std::size_t>(r));
                }
            }
        }
    }
    // Closed before waitpid, so a child that has ended its outputs but still reads its input can
    // finish.
    if (inFd >= 0)
        close(inFd);
    int status = 0;
    waitpid(pid, &status, 0);
    // A death by signal becomes 128 + its number, as in a shell: SIGINT, which is 2, gives 130.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

} // namespace

ToolResult RunTool(const std::string& program, const std::vector<std::string>& args, const std::string& input,
                   const RunOptions& options)
{
    std::vector<std::string> argv{std::string(QVX_BIN_DIR) + "/" + program};
    argv.insert(argv.end(), args.begin(), args.end());
    return Spawn(argv, input, options);
}

ToolResult RunPipeline(const std::string& commandLine, const std::string& input, const RunOptions& options)
{
    RunOptions withPath = options;
    // Added last, so it replaces a PATH from options.env as well as the inherited one.
    withPath.env.push_back(std::string("PATH=") + QVX_BIN_DIR + ":/usr/bin:/bin");
    // With pipefail the exit code is that of the rightmost program that failed, not simply that of
    // the last in line.
    return Spawn({"/bin/bash", "-c", "set -o pipefail; " + commandLine}, input, withPath);
}

LogEvent MakeEvent(uint8_t type, uint64_t ns, uint16_t data, uint8_t logic, uint8_t valid, uint32_t number,
                   uint16_t error)
{
    LogEvent e;
    e.SetType(type);
    e.SetTimestamp(ns);
    e.SetData(data);
    e.SetLogicState(logic);
    e.SetValidState(valid);
    e.SetNumber(number);
    e.SetError(error);
    return e;
}

std::string HeaderBlock(const std::string& text)
{
    qvx::common::RecordHeaderBlock block{};
    if (!qvx::common::PadHeaderText(text, block))
        throw std::runtime_error("header text too long");
    return std::string(block.data(), block.size());
}

std::string StandardHeader(uint32_t startTime, const std::string& extra)
{
    qvx::common::RecordHeader header;
    header.SetVersion("7.0.12");
    header.SetHighRes(1);
    header.SetStartTime(startTime);
    std::string text;
    header.Write(text);
    return HeaderBlock(text + extra);
}

std::string EventBytes(const std::vector<LogEvent>& events)
{
    return std::string(reinterpret_cast<const char*>(events.data()), events.size() * sizeof(LogEvent));
}

// Bytes after the last whole event are left out: with 24-byte events, 58 bytes give 58 / 24 = 2
// events.
std::vector<LogEvent> ParseEvents(const std::string& bytes)
{
    std::vector<LogEvent> events(bytes.size() / sizeof(LogEvent));
    if (!events.empty())
        std::memcpy(events.data(), bytes.data(), events.size() * sizeof(LogEvent));
    return events;
}

std::string MakeTempFolder(const std::string& name)
{
    std::filesystem::path dir =
        std::filesystem::path(QVX_TEST_OUTPUT_DIR) / ("tools-" + name + "-" + std::to_string(getpid()));
    // Process ids come round again, so a folder of an earlier run may still be there.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir.string();
}

// A file that cannot be opened gives an empty string, so a test can poll for one that a tool has
// yet to create.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const std::string& content)
{
    std::ofstream(path, std::ios::binary) << content;
}

} // namespace qvx::testing_tools

namespace qvx::testing_tools {

PipelineProcess::PipelineProcess(const std::string& commandLine, const std::vector<std::string>& env, bool withInput)
{
    std::signal(SIGPIPE, SIG_IGN);
    int inPipe[2] = {-1, -1}, outPipe[2], errPipe[2];
    if (pipe2(outPipe, O_CLOEXEC) || pipe2(errPipe, O_CLOEXEC) || (withInput && pipe2(inPipe, O_CLOEXEC)))
        throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (withInput)
        posix_spawn_file_actions_adddup2(&actions, inPipe[0], 0);
    else
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // Group 0 makes the shell the leader of a new group whose id is its pid, which is why kill
    // takes -pid_ further down. The test itself stays outside and is not hit by the signal.
    posix_spawnattr_setpgroup(&attributes, 0);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGINT);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF);

    std::vector<std::string> envStrings;
    for (char** e = environ; *e; ++e)
        envStrings.emplace_back(*e);
    std::vector<std::string> extra = env;
    extra.push_back(std::string("PATH=") + QVX_BIN_DIR + ":/usr/bin:/bin");
    for (const std::string& entry : extra) {
        std::string name = entry.substr(0, entry.find('=') + 1);
        std::erase_if(envStrings, [&](const std::string& s) { return s.rfind(name, 0) == 0; });
        envStrings.push_back(entry);
    }
    std::vector<char*> envp;
    for (auto& s : envStrings)
        envp.push_back(s.data());
    envp.push_back(nullptr);
    std::string script = "set -o pipefail; " + commandLine;
    std::vector<std::string> argv{"/bin/bash", "-c", script};
    std::vector<char*> args;
    for (auto& s : argv)
        args.push_back(s.data());
    args.push_back(nullptr);
    pid_t pid = 0;
    int rc = posix_spawn(&pid, args[0], &actions, &attributes, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    close(outPipe[1]);
    close(errPipe[1]);
    if (withInput) {
        close(inPipe[0]);
        inFd_ = inPipe[1];
    }
    if (rc != 0)
        throw std::runtime_error("cannot start the pipe line");
    pid_ = pid;
    outFd_ = outPipe[0];
    errFd_ = errPipe[0];
}

PipelineProcess::~PipelineProcess()
{
    // Wait sets pid_ to -1, so this is only for a test that left early. Killing the whole group
    // also reaches the programs the shell started.
    if (pid_ > 0) {
        kill(-pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    CloseInput();
    if (outFd_ >= 0)
        close(outFd_);
    if (errFd_ >= 0)
        close(errFd_);
}

void PipelineProcess::WriteInput(const std::string& bytes)
{
    std::size_t done = 0;
    while (inFd_ >= 0 && done < bytes.size()) {
        ssize_t n = write(inFd_, bytes.data() + done, bytes.size() - done);
        if (n <= 0)
            break;
        done += static_cast<std::size_t>(n);
    }
}

void PipelineProcess::CloseInput()
{
    if (inFd_ >= 0)
        close(inFd_);
    inFd_ = -1;
}

// Each pass counts as 50 ms, however soon data comes: a timeoutMs of 200 allows at most four.
// Output that has ended stops it early, but the result still depends on the bytes held.
bool PipelineProcess::WaitForBytes(std::size_t n, int timeoutMs)
{
    for (int waited = 0; out_.size() < n && waited < timeoutMs; waited += 50) {
        if (!ReadSome(50) && outFd_ < 0)
            break;
    }
    return out_.size() >= n;
}

// Waits for either output and moves at most one buffer from each into out_ and err_. True means
// that something was ready, even if it was only the end of a stream; false means a timeout, a
// failed poll or nothing left open.
bool PipelineProcess::ReadSome(int timeoutMs)
{
    pollfd fds[2];
    int n = 0;
    if (outFd_ >= 0)
        fds[n++] = {outFd_, POLLIN, 0};
    if (errFd_ >= 0)
        fds[n++] = {errFd_, POLLIN, 0};
    if (n == 0 || poll(fds, static_cast<nfds_t>(n), timeoutMs) <= 0)
        return false;
    char buffer[65536];
    for (int i = 0; i < n; ++i) {
        if (!fds[i].revents)
            continue;
        ssize_t r = read(fds[i].fd, buffer, sizeof buffer);
        bool isOut = fds[i].fd == outFd_;
        if (r <= 0) {
            close(fds[i].fd);
            (isOut ? outFd_ : errFd_) = -1;
        } else {
            (isOut ? out_ : err_).append(buffer, static_cast<std::size_t>(r));
        }
    }
    return true;
}

bool PipelineProcess::WaitForLines(std::size_t lines, int timeoutMs)
{
    auto count = [this] { return static_cast<std::size_t>(std::count(out_.begin(), out_.end(), '\n')); };
    for (int waited = 0; count() < lines && waited < timeoutMs; waited += 50) {
        if (!ReadSome(50) && outFd_ < 0)
            break;
    }
    return count() >= lines;
}

void PipelineProcess::SignalGroup(int sig)
{
    kill(-pid_, sig);
}

// Closing the input first lets programs that read to its end finish. Both outputs are drained
// before waitpid, as a program blocked on a full pipe would never exit.
int PipelineProcess::Wait()
{
    CloseInput();
    while (outFd_ >= 0 || errFd_ >= 0)
        ReadSome(120000);
    int status = 0;
    waitpid(pid_, &status, 0);
    // Once reaped, the number can go to another process, so the destructor must not kill it.
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

} // namespace qvx::testing_tools
