/*
 * Plays the server side for tests inside the test process: it publishes a shared info block and an
 * event record, and takes control messages on a loopback TCP port. The test's thread appends
 * events and sets block values directly, while one listener thread accepts clients, checks their
 * greeting and stores what they send. Both threads share the messages, counts and flags under
 * mutex_, and changed_ wakes the waiting methods. Since the listener sleeps in poll without a
 * timeout, a changed flag must be followed by Wake.
 */
#include "viewer/frame/testing/TestServer.h"

#include "libqvxcommon/core/ControlToken.h"
#include "libqvxcommon/files/FilePaths.h"
#include "libqvxcommon/ipc/SharedNames.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace qvx::testing {

using qvx::common::LogEvent;
using qvx::common::LogInfo;

namespace {

// Ports are tried upwards with both ends included, so one machine has room for 100 listening
// servers.
constexpr int kFirstPort = 50000;
constexpr int kLastPort = 50099;

const char* const kDefaultSignalNames[LogInfo::SignalCount] = {"DCD", "TxD", "RxD", "DSR", "DTR", "CTS", "RTS", "RI"};

} // namespace

// A pid of 0 accepts the code from any process. Both values are captured by copy, so the test can
// be kept after the call.
MessageTest WithCode(std::int32_t code, long pid)
{
    return [code, pid](const ReceivedMessage& m) {
        return m.message.IsValid() && m.message.GetCode() == code && (pid == 0 || m.message.GetPid() == pid);
    };
}

TestServerOptions NoListening()
{
    TestServerOptions options;
    options.listen = false;
    return options;
}

TestServer::TestServer(TestServerOptions options)
{
    folder_ = options.folder;
    // Without a given folder the server makes a temporary one and owns it; a given folder stays
    // the caller's, and only the record file is removed from it at the end.
    if (folder_.empty()) {
        ownFolder_ = std::make_unique<qvx::testsupport::TempFolder>("testserver");
        folder_ = ownFolder_->Path();
    }
    // The process id keeps the records of test processes that share a folder apart.
    recordPath_ = folder_ + "/record-" + std::to_string(getpid()) + ".qvxlog";
    // The data folder as the server sets it up for its user: scripts below
    // Templates, the shipped defaults and the editor's file list in Defaults.
    std::filesystem::create_directories(folder_ + "/Templates/DataView");
    std::filesystem::create_directories(folder_ + "/Templates/Modules");
    std::filesystem::create_directories(folder_ + "/Defaults");

    info_ = std::make_unique<qvx::ipc::SharedType<LogInfo>>(qvx::ipc::InfoBlockName(getpid()), qvx::ipc::kSharedWriter);
    info_->Open();
    LogInfo& info = Info();
    // Cleared before anything is filled in, because the setters below write into this same block.
    info.Clear();

    events_ =
        std::make_unique<qvx::ipc::SharedArray<LogEvent>>(wxString::FromUTF8(recordPath_), qvx::ipc::kSharedWriter);
    events_->Create(options.capacity);
    events_->Open();
    counter_ = std::make_unique<qvx::common::EventCounter>(info);

    info.SetSerialNumber(options.serialNumber);
    for (int i = 0; i < LogInfo::SignalCount; ++i)
        info.SetSignalName(i, kDefaultSignalNames[i]);
    info.SetArrayFileName(recordPath_);
    info.SetProgramFolder(qvx::common::GetProgramFolder());
    info.SetDataFolder(wxString::FromUTF8(folder_));
    info.SetStartFolder(wxString::FromUTF8(folder_));
    info.SetModelCode(options.modelCode);
    info.SetConnection(0, 115200, 8, 0);
    info.SetRecordStartTime(1700000000);

    // The token must be set before the listener starts, as that thread reads it without a lock to
    // check greetings.
    token_ = qvx::common::MakeControlToken();
    info.SetControlToken(token_);
    if (options.listen)
        StartListening();
    // Published after listening has begun, so a client that finds the port here can connect at
    // once.
    info.SetSocketPort(port_);
}

TestServer::~TestServer()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    // Without the wake the listener would stay in poll and the join would never return. The
    // descriptors are closed only after the join, since the loop uses them until then.
    Wake();
    if (listener_.joinable())
        listener_.join();
    for (int fd : wakeFds_)
        if (fd >= 0)
            close(fd);
    if (listenFd_ >= 0)
        close(listenFd_);
    events_.reset();
    info_.reset();
    std::error_code error;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove(recordPath_, error);
}

long TestServer::Pid() const
{
    return static_cast<long>(getpid());
}

// Only line state events update the block's current line state, and only when it differs from the
// last one; data events carry states too but leave it alone.
LogEvent TestServer::Append(LogEvent event)
{
    if (event.Type() == qvx::common::EventLineState) {
        const qvx::common::LineState state = event.GetLineState();
        if (!(state == lastLineState_)) {
            lastLineState_ = state;
            Info().SetCurrentLineState(state.valid, state.logic);
        }
    }
    // The count is taken before the append, so it is the index the event will have: 0 in an empty
    // record.
    counter_->CountEvent(event, events_->Count());
    events_->Append(event);
    return event;
}

LogEvent TestServer::AppendData(int input, std::uint16_t value, std::uint64_t ns, std::uint8_t valid,
                                std::uint8_t logic)
{
    LogEvent e;
    // Input 0 is side A; any other number is side B.
    e.SetType(input == 0 ? qvx::common::EventDataA : qvx::common::EventDataB);
    e.SetData(value);
    e.SetTimestamp(ns);
    e.SetValidState(valid);
    e.SetLogicState(logic);
    return Append(e);
}

// Here the states come before the time, the reverse of AppendData.
LogEvent TestServer::AppendLineState(std::uint8_t valid, std::uint8_t logic, std::uint64_t ns)
{
    LogEvent e;
    e.SetType(qvx::common::EventLineState);
    e.SetTimestamp(ns);
    e.SetValidState(valid);
    e.SetLogicState(logic);
    return Append(e);
}

void TestServer::ResetRecord()
{
    events_->Clear();
    counter_->Reset();
    Info().ResetRecordInfo();
}

void TestServer::SetSignalName(int line, const std::string& name)
{
    Info().SetSignalName(line, name);
}

void TestServer::SetModelCode(std::int32_t code)
{
    Info().SetModelCode(code);
}

void TestServer::PublishSettings()
{
    Info().IncrementSettingsCounter();
}

void TestServer::PublishGoto(std::int64_t ns)
{
    Info().PublishGotoTime(ns);
}

void TestServer::PublishSync(const LogEvent& first, const LogEvent& second)
{
    Info().SetSyncEvents(first, second);
}

// Both ends of the pair are the same event with just a type and a time, unlike PublishSync, which
// passes on two full events.
void TestServer::PublishGotoRegion(std::uint64_t ns)
{
    LogEvent bare;
    bare.SetType(qvx::common::EventLineState);
    bare.SetTimestamp(ns);
    Info().SetSyncEvents(bare, bare);
}

void TestServer::SendCommand(std::int32_t word)
{
    Info().SetCommand(word);
}

std::vector<ReceivedMessage> TestServer::Messages() const
{
    std::lock_guard lock(mutex_);
    return messages_;
}

std::vector<ReceivedMessage> TestServer::Messages(const MessageTest& test) const
{
    std::vector<ReceivedMessage> passed;
    // Works on a copy, so the test runs without the lock held.
    for (auto& m : Messages())
        if (test(m))
            passed.push_back(m);
    return passed;
}

// Messages that have already arrived count too. The test runs with mutex_ held, so it must not
// call methods of this server that lock it. On a timeout the found message is left untouched.
bool TestServer::WaitForMessage(const MessageTest& test, std::chrono::milliseconds timeout,
                                ReceivedMessage* found) const
{
    std::unique_lock lock(mutex_);
    // Kept between wake-ups so that each message is tested once; this works because messages_ only
    // grows.
    std::size_t checked = 0;
    const bool ok = changed_.wait_for(lock, timeout, [&] {
        for (; checked < messages_.size(); ++checked) {
            if (test(messages_[checked])) {
                if (found != nullptr)
                    *found = messages_[checked];
                return true;
            }
        }
        return false;
    });
    return ok;
}

// Counts from the server's start, not from this call: with 3 messages stored, waiting for 2
// returns at once.
bool TestServer::WaitForMessageCount(std::size_t count, std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return messages_.size() >= count; });
}

// Counts every accepted connection, including those closed or refused since; it never goes down.
int TestServer::Connections() const
{
    std::lock_guard lock(mutex_);
    return connections_;
}

bool TestServer::WaitForConnections(int count, std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return connections_ >= count; });
}

int TestServer::RefusedConnections() const
{
    std::lock_guard lock(mutex_);
    return refusedConnections_;
}

// Counts clients that hung up, failed or were refused, but not those dropped by CloseControlServer
// or at shutdown.
int TestServer::ClosedConnections() const
{
    std::lock_guard lock(mutex_);
    return closedConnections_;
}

bool TestServer::WaitForClosedConnections(int count, std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return closedConnections_ >= count; });
}

// While paused, clients are not polled and their data waits in the sockets, but new connections
// are still accepted. The wake makes the loop build its poll list anew.
void TestServer::PauseReading(bool paused)
{
    {
        std::lock_guard lock(mutex_);
        paused_ = paused;
    }
    Wake();
}

void TestServer::CloseControlServer()
{
    std::unique_lock lock(mutex_);
    closeRequested_ = true;
    // With no listener thread nobody would ever set controlClosed_, so waiting for it would hang.
    if (!listener_.joinable())
        return;
    lock.unlock();
    Wake();
    // Closed when this returns, however late the loop gets to it: a test's
    // next send then meets a closed peer, not one that is still open.
    lock.lock();
    changed_.wait(lock, [&] { return controlClosed_; });
}

void TestServer::Wake()
{
    if (wakeFds_[1] >= 0) {
        const char byte = 1;
        // The byte's value means nothing. If the pipe is full the write fails, which does no harm,
        // as a full pipe wakes the poll anyway.
        [[maybe_unused]] const ssize_t n = write(wakeFds_[1], &byte, 1);
    }
}

void TestServer::StartListening()
{
    // Non-blocking, so that the loop can drain the pipe until it is empty without getting stuck in
    // read.
    if (pipe2(wakeFds_, O_CLOEXEC | O_NONBLOCK) != 0)
        throw std::runtime_error("TestServer: no wake pipe");
    for (int port = kFirstPort; port <= kLastPort; ++port) {
        const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            break;
        const int on = 1;
        // Lets a port be bound again while old connections of an earlier run still linger on it.
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 && listen(fd, 16) == 0) {
            listenFd_ = fd;
            port_ = port;
            break;
        }
        close(fd);
    }
    if (listenFd_ < 0)
        throw std::runtime_error("TestServer: no free port in 50000-50099");
    // Started last, because the loop uses the wake pipe and listenFd_ from its first pass.
    listener_ = std::thread([this] { ListenLoop(); });
}

// Each pass reads the flags, polls, drains the wake pipe, accepts at most one client and reads
// once from each ready one. The client list belongs to this thread alone and needs no lock.
void TestServer::ListenLoop()
{
    struct Client {
        int fd;
        int number;
        std::string pending;
        bool greeted = false;
    };
    std::vector<Client> clients;
    int nextNumber = 0;
    for (;;) {
        bool paused = false;
        {
            // A flag set after this block is not missed: its wake byte stays in the pipe and ends
            // the next poll at once.
            std::lock_guard lock(mutex_);
            if (stopping_)
                break;
            paused = paused_;
            if (closeRequested_) {
                for (auto& c : clients)
                    close(c.fd);
                clients.clear();
                if (listenFd_ >= 0)
                    close(listenFd_);
                listenFd_ = -1;
                controlClosed_ = true;
                changed_.notify_all();
            }
        }
        std::vector<pollfd> fds;
        fds.push_back({wakeFds_[0], POLLIN, 0});
        if (listenFd_ >= 0)
            fds.push_back({listenFd_, POLLIN, 0});
        // The list holds the wake pipe, the listening socket while it is open, then the clients,
        // so the first client is at 2, or at 1 once the socket is closed.
        const std::size_t firstClient = fds.size();
        if (!paused)
            for (auto& c : clients)
                fds.push_back({c.fd, POLLIN, 0});
        // An interrupted poll only leads to another pass; any other failure ends the loop.
        if (poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR)
            break;
        if (fds[0].revents != 0) {
            char drain[64];
            while (read(wakeFds_[0], drain, sizeof drain) > 0) {
            }
        }
        if (listenFd_ >= 0 && (fds[1].revents & POLLIN) != 0) {
            const int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd >= 0) {
                // The newcomer is not in this pass's poll list, so its data is first read in the
                // next pass.
                clients.push_back({fd, nextNumber++, {}});
                std::lock_guard lock(mutex_);
                ++connections_;
                changed_.notify_all();
            }
        }
        for (std::size_t i = firstClient; i < fds.size(); ++i) {
            if (fds[i].revents == 0)
                continue;
            // Found by descriptor, since clients erased earlier in this pass shift the positions.
            auto client =
                std::find_if(clients.begin(), clients.end(), [&](const Client& c) { return c.fd == fds[i].fd; });
            char buffer[4096];
            const ssize_t n = read(client->fd, buffer, sizeof buffer);
            // Zero means the peer closed the connection, a negative value a read error; both end
            // the client.
            if (n <= 0) {
                close(client->fd);
                clients.erase(client);
                std::lock_guard lock(mutex_);
                ++closedConnections_;
                changed_.notify_all();
                continue;
            }
            client->pending.append(buffer, static_cast<std::size_t>(n));
            std::size_t end;
            bool refused = false;
            // TCP keeps no message bounds, so a zero byte ends each message. If "ab", a zero and
            // "c" arrive, "ab" is taken and "c" waits in pending for the rest.
            while ((end = client->pending.find('\0')) != std::string::npos) {
                ReceivedMessage m;
                m.connection = client->number;
                m.text = client->pending.substr(0, end);
                m.message = qvx::common::ControlMessage(std::string_view(m.text));
                client->pending.erase(0, end + 1);
                if (!client->greeted) {
                    // The first message must be the greeting with this server's token. It is
                    // checked but not stored, so Messages never shows it.
                    client->greeted = qvx::common::IsControlHello(m.text, token_);
                    refused = !client->greeted;
                    if (refused)
                        break;
                    continue;
                }
                std::lock_guard lock(mutex_);
                messages_.push_back(std::move(m));
                changed_.notify_all();
            }
            // Closed after the inner loop, whose condition still uses the client. Whatever else it
            // had sent is dropped, and it counts as both refused and closed.
            if (refused) {
                close(client->fd);
                clients.erase(client);
                std::lock_guard lock(mutex_);
                ++refusedConnections_;
                ++closedConnections_;
                changed_.notify_all();
            }
        }
    }
    for (auto& c : clients)
        close(c.fd);
    std::lock_guard lock(mutex_);
    // Also set when poll failed, so that CloseControlServer does not wait for a loop that has
    // ended.
    controlClosed_ = true;
    changed_.notify_all();
}

} // namespace qvx::testing
