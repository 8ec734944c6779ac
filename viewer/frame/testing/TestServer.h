#pragma once
// TestServer: plays the server as the viewers see it, for the viewers' tests.
//
// It creates the record information block and the event array under this
// process's id, as qvx_serv does under its own, so a viewer started with
// "-x <Pid()>" attaches to it. Events are numbered and counted by the
// server's own counting (EventCounter); the current line state, signal names,
// model code and counters are kept as the server keeps them. It publishes what
// the server publishes (goto times, sync pairs, record resets, server
// commands) and listens on 127.0.0.1 in 50000-50099 like the control server,
// splitting what it reads at every NUL and keeping each message. As the server
// does, it publishes a control token and takes a connection only when its
// first message is the hello with that token (not kept as a message); any
// other connection is closed and counted as refused.
//
//   qvx::testing::TestServer server;
//   server.AppendLineState(0xFF, 0x0F, 1000);
//   ... start "qvx_check -x <server.Pid()>" ...
//   ASSERT_TRUE(server.WaitForMessage(qvx::testing::WithCode(1)));
//   server.SendCommand(3); // close
//
// One TestServer per process at a time (the block's name is the process's).

#include "libqvxcommon/core/ControlMessage.h"
#include "libqvxcommon/core/EventCounter.h"
#include "libqvxcommon/core/LogEvent.h"
#include "libqvxcommon/core/LogInfo.h"
#include "libqvxcommon/ipc/SharedArray.h"
#include "libqvxcommon/ipc/SharedType.h"
#include "libqvxcommon/testing/TempFolder.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace qvx::testing {

struct ReceivedMessage {
    int connection = 0; // 0 for the first accepted connection, 1 for the next ...
    std::string text; // one message without its NUL
    qvx::common::ControlMessage message{std::string_view()};
};

using MessageTest = std::function<bool(const ReceivedMessage&)>;
// A message of this code (and, when given, from this process).
MessageTest WithCode(std::int32_t code, long pid = 0);

struct TestServerOptions {
    bool listen = true; // a control server; without it the block's port is 0
    std::int32_t modelCode = 0; // 0 RS-232, 1 RS-485, 2 RS-232 PLUS, 3 RS-485 PLUS
    std::string serialNumber = "QVX00042";
    std::uint32_t capacity = 1u << 16; // events the record file holds
    std::string folder; // record file and data folder; empty: a temporary folder of the running test
};

// The options of a server without a control port: for tests of the record alone.
TestServerOptions NoListening();

class TestServer {
public:
    explicit TestServer(TestServerOptions options = {});
    ~TestServer();
    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;

    long Pid() const;
    qvx::common::LogInfo& Info() { return *info_->Get(); }
    qvx::ipc::SharedType<qvx::common::LogInfo>& InfoHandle() { return *info_; }
    qvx::ipc::SharedArray<qvx::common::LogEvent>& Events() { return *events_; }
    const std::string& RecordPath() const { return recordPath_; }
    const std::string& Folder() const { return folder_; }
    int Port() const { return port_; }
    std::uint64_t Token() const { return token_; }
    // Connections closed because their first message was not the hello.
    int RefusedConnections() const;

    // The record. Append counts, numbers and indexes the event as the server
    // does before it stores it, and returns the stored event.
    qvx::common::LogEvent Append(qvx::common::LogEvent event);
    qvx::common::LogEvent AppendData(int input, std::uint16_t value, std::uint64_t ns, std::uint8_t valid = 0,
                                     std::uint8_t logic = 0);
    qvx::common::LogEvent AppendLineState(std::uint8_t valid, std::uint8_t logic, std::uint64_t ns);
    // A new record: the array empties, counters and index clear, the
    // record-reset counter goes up.
    void ResetRecord();

    // Settings: the views see a change when PublishSettings raises the counter.
    void SetSignalName(int line, const std::string& name);
    void SetModelCode(std::int32_t code);
    void PublishSettings();

    // What the server publishes to its views.
    void PublishGoto(std::int64_t ns);
    void PublishSync(const qvx::common::LogEvent& first, const qvx::common::LogEvent& second);
    // The regions dialog's "go to region": a line-state event that carries only
    // the time, published as both sync events.
    void PublishGotoRegion(std::uint64_t ns);
    void SendCommand(std::int32_t word);

    // The control messages read so far, in arrival order.
    std::vector<ReceivedMessage> Messages() const;
    std::vector<ReceivedMessage> Messages(const MessageTest& test) const;
    // Waits until a message passes the test (also one that came earlier).
    bool WaitForMessage(const MessageTest& test, std::chrono::milliseconds timeout = std::chrono::seconds(20),
                        ReceivedMessage* found = nullptr) const;
    bool WaitForMessageCount(std::size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(20)) const;
    int Connections() const;
    bool WaitForConnections(int count, std::chrono::milliseconds timeout = std::chrono::seconds(20)) const;
    // Connections the views closed (everything they sent has been read).
    int ClosedConnections() const;
    bool WaitForClosedConnections(int count, std::chrono::milliseconds timeout = std::chrono::seconds(20)) const;
    // While paused nothing is read, so the views' sends fill their sockets.
    void PauseReading(bool paused);
    // The server goes away: every connection and the listener are closed
    // when this returns.
    void CloseControlServer();

private:
    void StartListening();
    void ListenLoop();
    void Wake();

    std::unique_ptr<qvx::testsupport::TempFolder> ownFolder_;
    std::string folder_;
    std::string recordPath_;
    std::unique_ptr<qvx::ipc::SharedType<qvx::common::LogInfo>> info_;
    std::unique_ptr<qvx::ipc::SharedArray<qvx::common::LogEvent>> events_;
    std::unique_ptr<qvx::common::EventCounter> counter_;
    qvx::common::LineState lastLineState_;

    int port_ = 0;
    std::uint64_t token_ = 0;
    int refusedConnections_ = 0;
    int listenFd_ = -1;
    int wakeFds_[2] = {-1, -1};
    std::thread listener_;
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::vector<ReceivedMessage> messages_;
    int connections_ = 0;
    int closedConnections_ = 0;
    bool paused_ = false;
    bool closeRequested_ = false;
    bool controlClosed_ = false;
    bool stopping_ = false;
};

} // namespace qvx::testing
