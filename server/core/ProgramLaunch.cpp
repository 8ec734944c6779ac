#include "server/core/ProgramLaunch.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace qvx::server {

common::ProgramStartResult StartRequest(const app::LaunchRequest& request, const common::ProgramStartOptions& options)
{
    common::ProgramStartResult result;
    if (request.argv.empty()) {
        result.error = "Nothing to start";
        return result;
    }
    const std::string& program = request.Program();
    const std::size_t slash = program.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : program.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? program : program.substr(slash + 1);
    const std::vector<std::string> arguments(request.argv.begin() + 1, request.argv.end());
    if (folder.empty())
        return common::StartToolChainProgram(name, arguments, options);
    return common::StartToolChainProgramIn(folder, name, arguments, options);
}

common::ProgramStartResult ViewQueue::StartNext()
{
    if (queue_.empty())
        return {};
    const app::LaunchRequest request = queue_.front();
    queue_.pop_front();
    return StartRequest(request);
}

bool ProgramAlive(pid_t pid)
{
    // The programs started here are not our children (they are adopted): alive while signal 0 reaches them.
    return pid > 0 && (::kill(pid, 0) == 0 || errno == EPERM);
}

bool SingleRun::Running() const
{
    return ProgramAlive(pid_);
}

EditorChannel::~EditorChannel()
{
    Forget();
}

void EditorChannel::Forget()
{
    if (pipe_ >= 0)
        ::close(pipe_);
    pipe_ = -1;
    pid_ = -1;
    pending_.clear();
}

bool EditorChannel::Running()
{
    if (pipe_ < 0)
        return false;
    // A program the editor started may hold its standard input after the editor has gone.
    if (!ProgramAlive(pid_)) {
        Forget();
        return false;
    }
    pollfd p{pipe_, POLLOUT, 0};
    if (::poll(&p, 1, 0) == 1 && (p.revents & (POLLERR | POLLHUP)) != 0) {
        Forget();
        return false;
    }
    return true;
}

bool EditorChannel::WriteWithoutSigpipe()
{
    // SIGPIPE blocked for this thread around the write; one it raised is
    // taken from the pending set before the mask goes back.
    sigset_t pipeSignal, old;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSignal, &old);
    bool gone = false;
    while (!pending_.empty()) {
        const ssize_t n = ::write(pipe_, pending_.data(), pending_.size());
        if (n > 0) {
            pending_.erase(0, static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        gone = n < 0 && errno != EAGAIN && errno != EWOULDBLOCK;
        break;
    }
    if (gone) {
        const timespec none{0, 0};
        sigtimedwait(&pipeSignal, nullptr, &none);
    }
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    return !gone;
}

bool EditorChannel::Flush()
{
    if (pipe_ < 0)
        return false;
    if (!WriteWithoutSigpipe()) {
        Forget();
        return false;
    }
    return true;
}

EditorChannel::Result EditorChannel::Open(const app::LaunchRequest& startCommand, const std::string& path,
                                          std::string& error)
{
    if (Running()) {
        if (path.empty())
            return Result::Sent; // the editor is up; there is no name to give it
        pending_.append(path);
        pending_.push_back('\0');
        if (Flush())
            return Result::Sent;
        // The editor went away: a new one gets the name on its command line.
    }
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        error = std::strerror(errno);
        return Result::Failed;
    }
    common::ProgramStartOptions options;
    options.standardInput = fds[0];
    const common::ProgramStartResult started = StartRequest(startCommand, options);
    ::close(fds[0]);
    if (!started.started) {
        ::close(fds[1]);
        error = started.error;
        return Result::Failed;
    }
    ::fcntl(fds[1], F_SETFL, ::fcntl(fds[1], F_GETFL) | O_NONBLOCK);
    pipe_ = fds[1];
    pid_ = started.pid;
    return Result::Started;
}

} // namespace qvx::server
