/*
 * Starts qvx_record with an environment that points it at the sandbox's scenario, command log and
 * remote channel, then drives it through signals and its standard streams. Pump is the one place
 * that reads the child's output pipe, and the waits on a process call it over and over, so the
 * child does not stall on a full pipe meanwhile. Standard error goes to a file that is read afresh
 * at each look. A sandbox has to outlive its processes, because its destructor deletes the folder
 * with their files.
 */
#include "recorder/tests/RecorderProcess.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Together with the process id it gives each sandbox its own names, within one test program and
// across programs running side by side.
int sandboxCounter = 0;

} // namespace

RecorderSandbox::RecorderSandbox()
{
    const std::string base = QVX_TEST_OUTPUT_DIR;
    dir = base + "/recorder-" + std::to_string(getpid()) + "-" + std::to_string(++sandboxCounter);
    // An earlier program with the same process id may have left its folder behind.
    fs::remove_all(dir);
    fs::create_directories(dir);
    logPath = Path("commands.log");
    scenarioPath = Path("scenario.txt");
    channelGroup = "test-" + std::to_string(getpid()) + "-" + std::to_string(sandboxCounter);
}

RecorderSandbox::~RecorderSandbox()
{
    std::error_code ignored;
    // The overload with an error code does not throw for a file that cannot be removed, as a
    // destructor must not.
    fs::remove_all(dir, ignored);
}

void RecorderSandbox::WriteFile(const std::string& name, const std::string& text) const
{
    std::ofstream(Path(name), std::ios::binary) << text;
}

// A file that cannot be opened reads as empty text; Commands and ErrorText can therefore be called
// before the recorder has written anything.
std::string RecorderSandbox::ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void RecorderSandbox::SetScenario(const std::string& text)
{
    WriteFile("scenario.txt", text);
}

std::vector<std::string> RecorderSandbox::Commands() const
{
    std::vector<std::string> commands;
    std::istringstream in(ReadFile(logPath));
    std::string line;
    while (std::getline(in, line)) {
        const auto tab = line.find('\t');
        // Keeps what follows the first tab, so a prefix in front of "6w" is dropped; a line
        // without a tab is taken whole.
        commands.push_back(tab == std::string::npos ? line : line.substr(tab + 1));
    }
    return commands;
}

// Counts over the whole log, not from the moment of the call: to wait for a second "6w", pass 2.
// The log is read again every 20 ms.
bool RecorderSandbox::WaitForCommandCount(const std::string& command, int count, std::chrono::seconds timeout) const
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end) {
        int n = 0;
        for (const auto& c : Commands()) {
            n += c == command;
        }
        if (n >= count) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

RecorderProcess::RecorderProcess(RecorderSandbox& sandbox_, std::vector<std::string> arguments)
    : RecorderProcess(sandbox_, std::move(arguments), Options{})
{
}

RecorderProcess::RecorderProcess(RecorderSandbox& sandbox_, std::vector<std::string> arguments, Options options)
    : sandbox(sandbox_)
{
    // Shared by all sandboxes, so several processes in one sandbox never write to the same stream
    // files.
    static int counter = 0;
    errPath = sandbox.Path("stderr-" + std::to_string(++counter) + ".txt");
    const std::string outPath = sandbox.Path("stdout-" + std::to_string(counter) + ".bin");
    int inPipe[2] = {-1, -1};
    int outPipe[2] = {-1, -1};
    // Close-on-exec keeps the test's pipe ends out of the recorder. If it inherited the write end
    // of its own standard input, CloseStdin would not bring it the end of input.
    if (options.pipeStdin && pipe2(inPipe, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe");
    }
    if (options.pipeStdout && pipe2(outPipe, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe");
    }
    const std::string program = std::string(QVX_BIN_DIR) + "/qvx_record";
    arguments.insert(arguments.begin(), program);
    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        // Drops the QVX_ variables of the surrounding shell, so that only the sandbox's settings
        // reach the recorder.
        if (entry.rfind("QVX_", 0) != 0) {
            environment.push_back(entry);
        }
    }
    if (!sandbox.scenarioPath.empty()) {
        environment.push_back("QVX_SIMULATOR=" + sandbox.scenarioPath);
    }
    environment.push_back("QVX_SIMULATOR_LOG=" + sandbox.logPath);
    environment.push_back("QVX_REMOTE_CHANNEL=" + sandbox.channelGroup);
    for (const auto& [k, v] : sandbox.env) {
        environment.push_back(k + "=" + v);
    }
    // These hold pointers into the strings of arguments and environment, which must not change
    // from here until execve.
    std::vector<char*> argv, envp;
    for (auto& a : arguments) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    for (auto& e : environment) {
        envp.push_back(e.data());
    }
    envp.push_back(nullptr);

    pid = fork();
    if (pid == 0) {
        if (chdir(sandbox.Dir().c_str()) != 0) {
            // 126 means the folder could not be entered and 127 below that the program could not
            // be started; Wait returns them like any exit status.
            _exit(126);
        }
        const int in = options.pipeStdin ? inPipe[0] : open("/dev/null", O_RDONLY);
        const int outFd = options.pipeStdout ? outPipe[1] : open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // The copies made by dup2 lose the close-on-exec flag, so descriptors 0 to 2 survive
        // execve while the original pipe ends close.
        dup2(in, 0);
        dup2(outFd, 1);
        dup2(err, 2);
        // The recorder starts with the default dispositions, as from a shell.
        std::signal(SIGPIPE, SIG_DFL);
        execve(program.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    if (options.pipeStdin) {
        close(inPipe[0]);
        stdinFd = inPipe[1];
    }
    if (options.pipeStdout) {
        // As long as the test held this write end, reading would never reach the end of the
        // output.
        close(outPipe[1]);
        stdoutFd = outPipe[0];
    }
}

RecorderProcess::~RecorderProcess()
{
    // A negative status means Wait has not reaped the child. Once it has, the pid may belong to
    // another process and must not be killed.
    if (status < 0 && pid > 0) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    if (stdinFd >= 0) {
        close(stdinFd);
    }
    if (stdoutFd >= 0) {
        close(stdoutFd);
    }
}

// Call it before Wait has returned an exit status, while the pid still belongs to the child.
void RecorderProcess::Signal(int sig) const
{
    kill(pid, sig);
}

void RecorderProcess::WriteStdin(const std::string& text)
{
    if (stdinFd >= 0) {
        (void)!write(stdinFd, text.data(), text.size());
    }
}

void RecorderProcess::CloseStdin()
{
    if (stdinFd >= 0) {
        close(stdinFd);
        // Marks the descriptor as closed, so a second call, a later write and the destructor leave
        // it alone.
        stdinFd = -1;
    }
}

void RecorderProcess::CloseStdout()
{
    if (stdoutFd >= 0) {
        close(stdoutFd);
        stdoutFd = -1;
    }
}

// Does at most one read of up to 64 KiB, waiting no longer than the timeout for data. The end of
// output closes the pipe, and stdoutFd of -1 tells the callers so.
void RecorderProcess::Pump(int timeoutMs)
{
    if (stdoutFd < 0) {
        // With nothing to read, the sleep keeps the callers' loops from spinning.
        std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMs));
        return;
    }
    pollfd p{stdoutFd, POLLIN, 0};
    if (poll(&p, 1, timeoutMs) <= 0) {
        return;
    }
    char buffer[65536];
    const ssize_t got = read(stdoutFd, buffer, sizeof buffer);
    if (got > 0) {
        out.append(buffer, static_cast<std::size_t>(got));
    } else if (got == 0) {
        close(stdoutFd);
        stdoutFd = -1;
    }
}

// n counts from the start of the output, not from this call: with the 3072-byte header, the first
// whole event is there at 3096.
bool RecorderProcess::WaitForOutput(std::size_t n, std::chrono::seconds timeout)
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (out.size() < n && std::chrono::steady_clock::now() < end) {
        Pump(20);
    }
    return out.size() >= n;
}

bool RecorderProcess::WaitForError(const std::string& text, std::chrono::seconds timeout)
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end) {
        if (ErrorText().find(text) != std::string::npos) {
            return true;
        }
        // Standard output is emptied here too; a recorder blocked on it might never get to write
        // the awaited text.
        Pump(20);
    }
    return false;
}

int RecorderProcess::Wait(std::chrono::seconds timeout)
{
    // A child can be reaped only once, so later calls return the stored status.
    if (status >= 0) {
        return status;
    }
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end) {
        Pump(10);
        int raw = 0;
        // Does not block, so the loop goes on emptying the pipe; a child stuck on a full pipe
        // would otherwise never exit.
        const pid_t done = waitpid(pid, &raw, WNOHANG);
        if (done == pid) {
            // The rest of the output; a detached child may hold the pipe on.
            const auto drainEnd = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            // The pipe can still hold data after the exit. Pump sets stdoutFd to -1 at its end,
            // which finishes the loop before the limit.
            while (stdoutFd >= 0 && std::chrono::steady_clock::now() < drainEnd) {
                Pump(100);
            }
            // A death by signal is reported as a shell does it: SIGKILL, number 9, gives 137.
            status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
            return status;
        }
    }
    // The child still runs at this point; it may be waited for again, and the destructor kills it.
    return -1;
}

std::string RecorderProcess::ErrorText() const
{
    return RecorderSandbox::ReadFile(errPath);
}

RunResult RunRecorder(RecorderSandbox& sandbox, std::vector<std::string> arguments, std::chrono::seconds timeout,
                      bool pipeStdout)
{
    RecorderProcess process(sandbox, std::move(arguments), RecorderProcess::Options{pipeStdout, true});
    // The recorder finds the end of input at once, so a wait for Enter does not hold up the run.
    process.CloseStdin();
    const int status = process.Wait(timeout);
    return {status, process.Output(), process.ErrorText()};
}

RecordStream ParseStream(const std::string& bytes)
{
    RecordStream stream;
    if (bytes.size() < qvx::common::RecordHeaderSize) {
        // Too short for a header: headerOk stays false, and there are no events or trailing bytes.
        return stream;
    }
    // Built from a C string, so the text stops at the first zero byte of the header.
    stream.headerText = std::string(bytes.c_str());
    stream.headerOk = stream.header.Read(bytes.data(), qvx::common::RecordHeaderSize) && bytes[3071] == '\0';
    const std::size_t body = bytes.size() - qvx::common::RecordHeaderSize;
    // Takes whole events only: a body of 50 bytes gives two events and 2 trailing bytes.
    for (std::size_t at = 0; at + 24 <= body; at += 24) {
        stream.events.push_back(qvx::common::LogEvent::FromBytes(bytes.data() + qvx::common::RecordHeaderSize + at));
    }
    stream.trailingBytes = body % 24;
    return stream;
}
