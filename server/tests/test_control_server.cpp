// The control server over real loopback sockets: the port choice, framing at
// every NUL, the 64 KiB bound, lost connections, clients of another user; the
// view messages it hands on; the view and editor launching.
#include "libqvxcommon/core/ControlToken.h"
#include "server/core/ControlServer.h"
#include "server/core/ProgramLaunch.h"
#include "server/core/OpenViewList.h"
#include "server/core/ViewMessages.h"
#include "server/core/ViewProcessCheck.h"
#include "server/settings/SettingsDocument.h"

#include "libqvxcommon/core/ControlMessage.h"
#include "libqvxcommon/testing/LoopbackClient.h"
#include "libqvxcommon/testing/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace qvx::server;
using qvx::testsupport::ConnectToLoopback;
using qvx::testsupport::ReadFile;
using qvx::testsupport::TempFolder;
using Strings = std::vector<std::string>;

namespace {

// MSG_NOSIGNAL turns a write to a closed connection into an error instead of a SIGPIPE that ends
// the test program. A failed assertion here returns from this helper alone; the calling test goes
// on.
void Send(int fd, const std::string& bytes)
{
    ASSERT_EQ(::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
}

// Polls until the condition holds (10 s at most).
template <class Condition>
bool PollUntil(ControlServer& server, const ControlServer::Handler& handler, Condition condition)
{
    // The condition is tested before the first poll, so one that already holds returns true
    // without polling. The steady clock keeps the limit independent of changes to the system time.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        server.Poll(handler);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

TEST(ControlServer, ThePortsTriedFollowTheOption)
{
    // -1 stands for the default list of 100 ports from 50000 on. A usable port such as 60000 is
    // tried alone, while 80000, beyond the 16-bit range, and 100 fall back to the default list. 0
    // yields no port, and Start(0) accordingly returns 0.
    EXPECT_EQ(ControlServer::CandidatePorts(-1).front(), 50000);
    EXPECT_EQ(ControlServer::CandidatePorts(-1).size(), 100u);
    EXPECT_EQ(ControlServer::CandidatePorts(60000), std::vector<int>{60000});
    EXPECT_EQ(ControlServer::CandidatePorts(80000).front(), 50000);
    EXPECT_EQ(ControlServer::CandidatePorts(100).front(), 50000);
    EXPECT_TRUE(ControlServer::CandidatePorts(0).empty());
    ControlServer off;
    EXPECT_EQ(off.Start(0), 0);
}

TEST(ControlServer, MessagesAreFramedAtEveryNulAcrossReads)
{
    ControlServer server;
    const int port = server.Start(-1);
    ASSERT_GT(port, 0);
    Strings got;
    auto handler = [&got](const std::string& m) { got.push_back(m); };
    const int fd = ConnectToLoopback(port, server.Token());
    ASSERT_GE(fd, 0);
    // ConnectToLoopback is given the token for the hello; the connection counts as a client once
    // the server has read that, which takes polling.
    ASSERT_TRUE(PollUntil(server, handler, [&] { return server.ClientCount() == 1; }));

    // The explicit length keeps the embedded NULs, at which a string made from the bare literal
    // would end. The 11 bytes are two whole messages and "thr", which has to stay buffered until
    // "ee" and its NUL complete it.
    Send(fd, std::string("one\0two\0thr", 11)); // two in one read, one split
    ASSERT_TRUE(PollUntil(server, handler, [&] { return got.size() == 2; }));
    Send(fd, std::string("ee\0", 3));
    ASSERT_TRUE(PollUntil(server, handler, [&] { return got.size() == 3; }));
    EXPECT_EQ(got, (Strings{"one", "two", "three"}));

    ::close(fd);
    EXPECT_TRUE(PollUntil(server, handler, [&] { return server.ClientCount() == 0; }));
}

TEST(ControlServer, APollTellsWhetherItFoundAnything)
{
    // What the view link paces its polls by: a quiet poll finds nothing.
    ControlServer server;
    const int port = server.Start(-1);
    ASSERT_GT(port, 0);
    Strings got;
    auto handler = [&got](const std::string& m) { got.push_back(m); };
    // The sum of what the polls found until the condition held; -1 when it never did.
    auto foundUntil = [&](auto condition) {
        // How many polls it takes depends on timing, so the results are added up instead of
        // checking a single poll.
        int found = 0;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > until)
                return -1;
            found += server.Poll(handler);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return found;
    };
    EXPECT_EQ(server.Poll(handler), 0) << "no client";

    const int fd = ConnectToLoopback(port, server.Token());
    ASSERT_GE(fd, 0);
    EXPECT_GT(foundUntil([&] { return server.ClientCount() == 1; }), 0) << "the connection and its hello";
    EXPECT_EQ(server.Poll(handler), 0) << "a connected client that sends nothing";

    Send(fd, std::string("one\0two\0", 8));
    // Two messages give at least 2, whether one poll reads both or two polls read one each.
    EXPECT_GE(foundUntil([&] { return got.size() == 2; }), 2) << "each message counts";
    EXPECT_EQ(server.Poll(handler), 0);

    ::close(fd);
    EXPECT_GT(foundUntil([&] { return server.ClientCount() == 0; }), 0) << "a lost connection";
    EXPECT_EQ(server.Poll(handler), 0);
}

TEST(ControlServer, AClientThatSends64KiBWithoutANulIsDropped)
{
    ControlServer server;
    const int port = server.Start(-1);
    ASSERT_GT(port, 0);
    Strings got;
    auto handler = [&got](const std::string& m) { got.push_back(m); };
    const int flood = ConnectToLoopback(port, server.Token());
    const int quiet = ConnectToLoopback(port, server.Token());
    ASSERT_TRUE(PollUntil(server, handler, [&] { return server.ClientCount() == 2; }));
    // The short message in front is complete and still reaches the handler; what follows has
    // kMaxMessage bytes and no NUL, which is enough to lose the connection.
    Send(flood, std::string("ok\0", 3) + std::string(ControlServer::kMaxMessage, 'x'));
    ASSERT_TRUE(PollUntil(server, handler, [&] { return server.ClientCount() == 1; }));
    EXPECT_EQ(got, Strings{"ok"});
    // The second client shows that the drop hits the flooding connection alone. Its text is 10
    // characters and the NUL, hence 11.
    Send(quiet, std::string("still here\0", 11));
    ASSERT_TRUE(PollUntil(server, handler, [&] { return got.size() == 2; }));
    ::close(flood);
    ::close(quiet);
}

TEST(ControlServer, ALostConnectionIsDestroyedOnlyAfterItsHandlerReturned)
{
    ControlServer server;
    const int port = server.Start(-1);
    ASSERT_GT(port, 0);
    const int fd = ConnectToLoopback(port, server.Token());
    Strings got;
    bool nested = false;
    // The type is written out because the lambda passes itself to the nested poll, and a variable
    // declared with auto cannot be used in its own initializer.
    ControlServer::Handler handler = [&](const std::string& m) {
        got.push_back(m);
        if (m == "modal") {
            // A modal loop inside the handler polls again while the view goes away.
            ::close(fd);
            // This wait is expected to fail, so it runs for the full 10 seconds: the client count
            // must not reach 0 while the message of that connection is being handled.
            nested = PollUntil(server, handler, [&] { return server.ClientCount() == 0; });
            got.push_back("handler returns");
        }
    };
    ASSERT_TRUE(PollUntil(server, handler, [&] { return server.ClientCount() == 1; }));
    // Both messages go out in one write, so "after" can already be waiting in the server when
    // "modal" is handled.
    Send(fd, std::string("modal\0after\0", 12));
    ASSERT_TRUE(PollUntil(server, handler, [&] { return got.size() >= 3; }));
    EXPECT_FALSE(nested) << "the connection whose message is handled is left alone by the nested poll";
    // "after" comes behind "handler returns": the nested polls do not hand on further messages of
    // the busy connection, and its closing does not lose the one already sent.
    EXPECT_EQ(got, (Strings{"modal", "handler returns", "after"}));
    EXPECT_TRUE(PollUntil(server, handler, [&] { return server.ClientCount() == 0; }));
}

TEST(ControlServer, OnlyConnectionsOfOurOwnUserAreTaken)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to run a client under another user";
    ControlServer server;
    const int port = server.Start(-1);
    ASSERT_GT(port, 0);
    Strings got;
    auto handler = [&got](const std::string& m) { got.push_back(m); };
    // The child shares the test program's state after the fork. It leaves through _exit, so that
    // exit handlers and buffered output of the parent do not run a second time.
    const pid_t child = ::fork();
    if (child == 0) {
        // The group has to change first, since a process that has given up root may no longer
        // change it.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            _exit(2);
        const int fd = ConnectToLoopback(port);
        if (fd < 0)
            _exit(3);
        // The text is a well-formed message, so an empty handler list below shows that the
        // connection was refused and not that the text was unreadable. The extra byte sent is the
        // closing NUL.
        const std::string message = "|01|00000001|qvx_dump|-z|";
        ::send(fd, message.c_str(), message.size() + 1, MSG_NOSIGNAL);
        char byte;
        ::recv(fd, &byte, 1, 0); // until the server closes it
        _exit(0);
    }
    ASSERT_TRUE(PollUntil(server, handler, [&] { return server.Refused() == 1; }));
    int status = 0;
    // Exit status 2 means the user could not be changed and 3 that no connection was made; 0 shows
    // the child did connect and send.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    server.Poll(handler);
    EXPECT_EQ(server.ClientCount(), 0);
    EXPECT_TRUE(got.empty());

    // Our own user's connection is taken.
    const int fd = ConnectToLoopback(port, server.Token());
    EXPECT_TRUE(PollUntil(server, handler, [&] { return server.ClientCount() == 1; }));
    ::close(fd);
}

// The peer's user id alone can be passed by another user (a closed peer
// socket is listed with uid 0), so a connection must first prove it read the
// token from the owner-only record information block.
TEST(ControlServer, AConnectionWithoutTheTokensHelloIsClosedUnread)
{
    ControlServer server;
    const int port = server.Start(-1);
    ASSERT_GT(port, 0);
    ASSERT_NE(server.Token(), 0u);
    Strings got;
    auto handler = [&got](const std::string& m) { got.push_back(m); };
    const std::string openView = "|01|00000001|qvx_dump|-z|";
    // Flipping the lowest bit gives a hello that is correct in form and differs from the right one
    // in its token alone.
    const std::string wrongHello = qvx::common::ControlHelloText(server.Token() ^ 1, 1);
    // Built by count, because a string made from the literal "\0" would be empty.
    const std::string nul(1, '\0');
    // The first three cases carry a complete view message. If the server read on after refusing,
    // that message would turn up in the handler's list, which is checked after the loop.
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"a message without a hello", openView + nul},
        {"a hello with another token", wrongHello + nul + openView + nul},
        {"a hello with no token", "|00|00000001|token||" + nul + openView + nul},
        {"a long text and no NUL", std::string(ControlServer::kMaxHello, 'x')},
    };
    int refused = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int fd = ConnectToLoopback(port);
        ASSERT_GE(fd, 0);
        Send(fd, c.bytes);
        // The refusal count runs on over the cases, so each one waits for exactly one more than
        // before.
        ASSERT_TRUE(PollUntil(server, handler, [&] { return server.Refused() == refused + 1; }));
        ++refused;
        char byte;
        // A result of 0 is the orderly end of the connection; the call blocks until the server has
        // closed it.
        EXPECT_EQ(::recv(fd, &byte, 1, 0), 0) << "the server closes the connection";
        ::close(fd);
        EXPECT_EQ(server.ClientCount(), 0);
    }
    EXPECT_TRUE(got.empty()) << "nothing of a refused connection is handled";

    // The hello itself is not handed on; what follows it is.
    const int fd = ConnectToLoopback(port, server.Token());
    Send(fd, openView + nul);
    ASSERT_TRUE(PollUntil(server, handler, [&] { return got.size() == 1; }));
    EXPECT_EQ(got, Strings{openView});
    EXPECT_EQ(server.ClientCount(), 1);
    ::close(fd);
}

// Whether the server has closed the connection (without waiting).
bool ClosedByServer(int fd)
{
    // Without waiting, an open connection with nothing to read gives -1, and a closed one gives 0.
    // It keeps giving 0 when asked again, so the counts below include connections found closed
    // earlier.
    char byte;
    return ::recv(fd, &byte, 1, MSG_DONTWAIT) == 0;
}

// A same-user process that holds connections and never says hello must not
// use up the server's descriptors.
TEST(ControlServer, ConnectionsWithoutAHelloAreBoundedAndClosedAfterAFewSeconds)
{
    ControlServer server;
    const auto connected = std::chrono::steady_clock::now();
    // The server reads its time from this variable, which moves only when the test sets it.
    // However long the real polling takes, no hello runs out before the steps below.
    auto now = connected;
    server.SetClock([&now] { return now; });
    const int port = server.Start(-1);
    ASSERT_GT(port, 0);
    auto handler = [](const std::string&) {};
    const int view = ConnectToLoopback(port, server.Token());
    ASSERT_GE(view, 0);
    ASSERT_TRUE(PollUntil(server, handler, [&] { return server.ClientCount() == 1; }));

    // More silent connections than are held: those beyond the bound are closed at once.
    constexpr int kExtra = 4;
    std::vector<int> silent;
    for (int i = 0; i < ControlServer::kMaxUnheard + kExtra; ++i) {
        silent.push_back(ConnectToLoopback(port));
        ASSERT_GE(silent.back(), 0);
        // Polling after each connect also keeps the listen queue from filling up before the loop
        // ends.
        server.Poll(handler); // taken from the listen queue as a server running its loop does
    }
    ASSERT_TRUE(PollUntil(server, handler, [&] { return server.Refused() == kExtra; }));
    int closed = 0;
    for (int fd : silent)
        closed += ClosedByServer(fd) ? 1 : 0;
    // The clock has not moved yet, so the bound alone accounts for these 4 closed connections.
    EXPECT_EQ(closed, kExtra);

    struct Step {
        int seconds; // since they connected
        bool closed;
    };
    // The limit is checked from both sides: one second before kHelloSeconds just the 4 surplus
    // connections are closed, and at exactly kHelloSeconds the held ones are closed too.
    for (const Step step : {Step{ControlServer::kHelloSeconds - 1, false}, Step{ControlServer::kHelloSeconds, true}}) {
        SCOPED_TRACE(step.seconds);
        // Counted from the start and not from the previous step, so the steps do not add up.
        now = connected + std::chrono::seconds(step.seconds);
        server.Poll(handler);
        std::this_thread::sleep_for(std::chrono::milliseconds(50)); // the close reaches the peer
        closed = 0;
        for (int fd : silent)
            closed += ClosedByServer(fd) ? 1 : 0;
        EXPECT_EQ(closed, step.closed ? ControlServer::kMaxUnheard + kExtra : kExtra);
        EXPECT_FALSE(ClosedByServer(view)) << "a view that said hello stays";
        EXPECT_EQ(server.ClientCount(), 1);
    }
    // Connections over the bound and those whose time ran out go into the same count.
    EXPECT_EQ(server.Refused(), ControlServer::kMaxUnheard + kExtra);

    // The slots are free again: a new view is taken.
    const int next = ConnectToLoopback(port, server.Token());
    ASSERT_TRUE(PollUntil(server, handler, [&] { return server.ClientCount() == 2; }));
    for (int fd : silent)
        ::close(fd);
    ::close(next);
    ::close(view);
}

// Notes each call as one line of text, in the order made, so a test can compare the whole course
// of actions at once. The confirm field is the answer the user would give to the question about
// view defaults.
class FakeViewUi : public ViewMessageUi {
public:
    Strings calls;
    bool confirm = true;
    bool ConfirmViewDefaults() override
    {
        calls.push_back("confirm");
        return confirm;
    }
    void SendAnalyzerCommand(const std::string& t) override { calls.push_back("command " + t); }
    void ShowManual(const std::string& d) override { calls.push_back("manual " + d); }
    void ShowRegions() override { calls.push_back("regions"); }
    void AddRegion(std::int64_t s, std::int64_t e) override
    {
        calls.push_back("region " + std::to_string(s) + " " + std::to_string(e));
    }
    void OpenScriptEditor(const std::string& p) override { calls.push_back("script " + p); }
};

std::string Message(int code, const std::string& name, const std::string& arguments, int pid = 0x1A2B)
{
    return qvx::common::ControlMessage(code, pid, name, arguments).ToText();
}

TEST(ViewMessages, EachCodeDoesWhatItSays)
{
    struct Case {
        std::string text;
        Strings calls;
    };
    // A region needs two numbers, so "x100,200" and "100" cause no call. Script names that climb
    // with "..", begin with a slash or contain backslashes as in "a\..\b" are dropped, while an
    // empty name still opens the editor. An unknown code and a text that is no message are
    // ignored.
    const Case cases[] = {
        {Message(10, "qvx_dump", "5w"), {"command 5w"}},
        {Message(20, "qvx_log", "page7"), {"manual page7"}},
        {Message(30, "qvx_log", ""), {"regions"}},
        {Message(31, "qvx_log", "100,200"), {"region 100 200"}},
        {Message(31, "qvx_log", "x100,200"), {}},
        {Message(31, "qvx_log", "100"), {}},
        {Message(40, "qvx_log", "lib/decode.qvxtml"), {"script lib/decode.qvxtml"}},
        {Message(40, "qvx_log", ""), {"script "}},
        {Message(40, "qvx_log", "../secret.qvxtml"), {}},
        {Message(40, "qvx_log", "/etc/passwd"), {}},
        {Message(40, "qvx_log", "a\\..\\b"), {}},
        {Message(99, "qvx_log", "x"), {}},
        {"not a message", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Fresh objects for each row keep the calls of one message out of the next comparison.
        qvx::app::SettingsDocument project(nullptr);
        FakeViewUi ui;
        ViewProcesses processes(getpid());
        OpenViewList openViews(project, processes);
        ViewMessages messages(project, ui, openViews);
        messages.Handle(c.text);
        EXPECT_EQ(ui.calls, c.calls);
    }
}

TEST(ViewMessages, OpenViewsFollowTheViewsReports)
{
    qvx::app::SettingsDocument project(nullptr);
    FakeViewUi ui;
    ViewProcesses processes(getpid());
    OpenViewList openViews(project, processes);
    ViewMessages messages(project, ui, openViews);
    // The store key is the program name, a colon and the process id in eight hex digits: 0x10
    // gives qvx_dump:00000010. An ".exe" ending is cut off, so qvx_log.exe with 0x20 becomes
    // qvx_log:00000020.
    messages.Handle(Message(1, "qvx_dump", " -a1", 0x10));
    messages.Handle(Message(1, "qvx_log.exe", " -b2", 0x20));
    messages.Handle(Message(1, "qvx_editor", " -t", 0x30));
    EXPECT_EQ(messages.StateReports(), 3) << "the editor's report counts too";
    EXPECT_EQ(project.GetString("OpenViews.qvx_dump:00000010.args"), " -a1");
    EXPECT_EQ(project.GetString("OpenViews.qvx_log:00000020.args"), " -b2");
    EXPECT_EQ(project.GetString("OpenViews.qvx_editor:00000030.args"), " -t") << "its open files come back with it";
    // FirstChild begins a walk that NextChild continues, so these lines depend on their order. The
    // entries come in the order reported, with qvx_log ahead of qvx_editor, and an empty name ends
    // the walk.
    EXPECT_EQ(project.Store().FirstChild("OpenViews"), "qvx_dump:00000010");
    EXPECT_EQ(project.Store().NextChild(), "qvx_log:00000020");
    EXPECT_EQ(project.Store().NextChild(), "qvx_editor:00000030");
    EXPECT_EQ(project.Store().NextChild(), "");

    // Code 2 removes the entry with the same name and process id and leaves the other views alone.
    messages.Handle(Message(2, "qvx_dump", "", 0x10));
    EXPECT_EQ(project.GetString("OpenViews.qvx_dump:00000010.args"), "");
    EXPECT_EQ(project.GetString("OpenViews.qvx_log:00000020.args"), " -b2");

    // A refused question must leave the stored defaults untouched; the same message is then sent
    // again with the answer yes.
    ui.confirm = false;
    messages.Handle(Message(3, "qvx_log", " -c3"));
    EXPECT_EQ(project.GetString("ViewDefaults.qvx_log.args"), "");
    ui.confirm = true;
    messages.Handle(Message(3, "qvx_log", " -c3"));
    EXPECT_EQ(project.GetString("ViewDefaults.qvx_log.args"), " -c3");
    messages.Handle(Message(3, "qvx_editor", " -d4"));
    EXPECT_EQ(project.GetString("ViewDefaults.qvx_editor.args"), " -d4");
    EXPECT_EQ(ui.calls, (Strings{"confirm", "confirm"})) << "the editor's defaults are stored without asking";
}

// A stand-in program of the tool chain: a shell script that notes its
// arguments and copies its standard input to a file.
std::string FakeProgram(const TempFolder& folder, const std::string& name)
{
    // Output names are the program's path plus the shell's process id, so repeated starts do not
    // overwrite each other. The arguments are written before the input file is created. The final
    // exec keeps the process id, so the process that was started is itself the cat reading the
    // input, and it ends when that input is closed.
    const std::string path = folder.File(name);
    qvx::testsupport::WriteFile(path,
                                "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.args.$$\"\n"
                                "exec cat > \"$0.input.$$\"\n");
    ::chmod(path.c_str(), 0755);
    return path;
}

// The files a fake program of that name wrote, by their suffix.
std::vector<std::string> Outputs(const TempFolder& folder, const std::string& prefix)
{
    std::vector<std::string> out;
    // Finding the prefix at position 0 means the name starts with it. Callers end the prefix with
    // a dot, which keeps the program file itself out of the result.
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
        if (entry.path().filename().string().rfind(prefix, 0) == 0)
            out.push_back(entry.path().string());
    // A directory is listed in no particular order; sorting makes the result repeatable.
    std::sort(out.begin(), out.end());
    return out;
}

// For conditions that other processes bring about, where there is no server to poll.
template <class Condition>
bool WaitFor(Condition condition)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

TEST(ViewLaunch, ViewsStartAsArgumentVectorsAndOnlyToolChainProgramsStart)
{
    TempFolder folder("launch");
    FakeProgram(folder, "qvx_log");
    FakeProgram(folder, "evil");
    // Views that are reopened land in the queue and start one at a time through StartNext, while
    // StartView starts a program at once.
    struct Queue : qvx::app::ViewLauncher {
        ViewQueue queue;
        bool StartView(const qvx::app::LaunchRequest& r) override { return StartRequest(r).started; }
        void QueueView(const qvx::app::LaunchRequest& r) override { queue.Add(r); }
    } launcher;
    qvx::app::SettingsDocument reopen(&launcher, qvx::app::PropertyStore::Info, folder.Path() + "/");
    reopen.SetProcessIdText("4242");
    reopen.PutString("OpenViews.qvx_log:00000001.args", " -f%20a%20b -q");
    reopen.PutString("OpenViews.evil:00000002.args", " -x");
    // Two entries are stored and one is queued: "evil" is present in the folder and executable, so
    // its name alone is what excludes it.
    EXPECT_EQ(reopen.ReopenViews(), 1) << "a name from the project that is no view starts nothing";
    ASSERT_TRUE(launcher.queue.StartNext().started);
    EXPECT_TRUE(launcher.queue.Empty());
    ASSERT_TRUE(WaitFor([&] { return Outputs(folder, "qvx_log.args.").size() == 1; }));
    // The shell creates the file before it writes to it, so its presence alone does not mean there
    // is something to read.
    ASSERT_TRUE(WaitFor([&] { return !ReadFile(Outputs(folder, "qvx_log.args.")[0]).empty(); }));
    // The stored text is split at its blanks, the leading one giving no empty argument. "%20" is
    // passed on undecoded, so "-f%20a%20b" stays one argument, and the process id comes first as
    // -x4242.
    EXPECT_EQ(ReadFile(Outputs(folder, "qvx_log.args.")[0]), "-x4242\n-f%20a%20b\n-q\n");

    // A request that names another program is refused, whatever its folder.
    EXPECT_FALSE(StartRequest({{folder.File("evil"), "-x1"}}).started);
    EXPECT_TRUE(Outputs(folder, "evil.").empty());
}

TEST(ViewLaunch, TheEditorGetsFurtherNamesThroughItsStandardInputAndIsStartedAgainWhenGone)
{
    TempFolder folder("editor");
    FakeProgram(folder, "qvx_editor");
    qvx::app::SettingsDocument project(nullptr, qvx::app::PropertyStore::Info, folder.Path() + "/");
    project.SetProcessIdText("77");
    project.PutString("ViewDefaults.qvx_editor.args", " -t1");
    EditorChannel editor;
    std::string error;
    ASSERT_EQ(editor.Open({project.BuildEditorCommand("first.qvxtml")}, "first.qvxtml", error),
              EditorChannel::Result::Started)
        << error;
    ASSERT_TRUE(WaitFor([&] { return Outputs(folder, "qvx_editor.args.").size() == 1; }));
    ASSERT_TRUE(WaitFor([&] { return !ReadFile(Outputs(folder, "qvx_editor.args.")[0]).empty(); }));
    // The stored defaults come first, then the server's process id, then the file name.
    EXPECT_EQ(ReadFile(Outputs(folder, "qvx_editor.args.")[0]), "-t1\n-x77\nfirst.qvxtml\n");

    // While the editor runs, a further name goes down its standard input and no program is
    // started. An empty name also counts as sent, yet the input read back below holds nothing for
    // it.
    ASSERT_EQ(editor.Open({project.BuildEditorCommand("lib/b.qvxtml")}, "lib/b.qvxtml", error),
              EditorChannel::Result::Sent);
    ASSERT_EQ(editor.Open({project.BuildEditorCommand("")}, "", error), EditorChannel::Result::Sent);
    const std::string input = Outputs(folder, "qvx_editor.input.").at(0);
    editor.Forget(); // the pipe closes: the stand-in's cat ends
    // The 13 bytes are the 12 characters of the name and its closing NUL; the length is given so
    // that the NUL is part of the comparison.
    ASSERT_TRUE(WaitFor([&] { return ReadFile(input) == std::string("lib/b.qvxtml\0", 13); }));

    // An editor that has gone: the write raises no SIGPIPE, a new editor starts with the name.
    ASSERT_EQ(editor.Open({project.BuildEditorCommand("")}, "", error), EditorChannel::Result::Started);
    ASSERT_TRUE(WaitFor([&] { return Outputs(folder, "qvx_editor.input.").size() == 2; }));
    ASSERT_EQ(::kill(editor.Pid(), SIGKILL), 0);
    // Signal 0 delivers nothing and just tests whether the process exists. A killed child still
    // passes that test until it has been reaped, so this waits for both.
    ASSERT_TRUE(WaitFor([&] { return ::kill(editor.Pid(), 0) != 0; }));
    // With the default action, a SIGPIPE from writing to the dead editor would end the test
    // program itself.
    std::signal(SIGPIPE, SIG_DFL);
    EXPECT_EQ(editor.Open({project.BuildEditorCommand("c.qvxtml")}, "c.qvxtml", error), EditorChannel::Result::Started);
    ASSERT_TRUE(WaitFor([&] { return Outputs(folder, "qvx_editor.args.").size() == 3; }));
    editor.Forget();
}

TEST(ViewLaunch, AnEditorThatHasGoneStartsAgainEvenWhenAProgramItLeftHoldsItsInput)
{
    TempFolder folder("editor-gone");
    // A background job of a script has its input redirected from /dev/null, so the pipe is first
    // copied to descriptor 3 and handed to sleep from there. After the editor is killed the pipe
    // still has a reader, and a write to it would succeed; a failed write therefore cannot be the
    // sign that the editor has gone.
    const std::string path = folder.File("qvx_editor");
    // The stand-in leaves a program behind that keeps its standard input open.
    qvx::testsupport::WriteFile(path,
                                "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.args.$$\"\n"
                                "exec 3<&0\nsleep 100000 <&3 >/dev/null 2>&1 &\necho $! > \"$0.holder.$$\"\n"
                                "exec cat > \"$0.input.$$\"\n");
    ::chmod(path.c_str(), 0755);
    qvx::app::SettingsDocument project(nullptr, qvx::app::PropertyStore::Info, folder.Path() + "/");
    // Declared after the folder, so its destructor runs while the holder files still exist, also
    // when a failed assertion leaves the test early.
    struct Holders { // the programs left behind end with the test, whatever its result
        const TempFolder& folder;
        ~Holders()
        {
            for (const std::string& holder : Outputs(folder, "qvx_editor.holder.")) {
                const std::string text = ReadFile(holder);
                // The newline shows that the process id was written completely; an empty file
                // would make std::stoi throw.
                if (!text.empty() && text.back() == '\n')
                    ::kill(std::stoi(text), SIGKILL);
            }
        }
    } holders{folder};
    EditorChannel editor;
    std::string error;
    ASSERT_EQ(editor.Open({project.BuildEditorCommand("")}, "", error), EditorChannel::Result::Started) << error;
    std::size_t started = 1;
    // The empty name covers an open that has nothing to write and still has to notice the dead
    // editor.
    for (const std::string name : {"", "b.qvxtml"}) {
        // Taken before Open, which replaces the process id with that of the new editor.
        const pid_t gone = editor.Pid();
        // Killed once it has left its holder behind (and so written its arguments).
        ASSERT_TRUE(WaitFor([&] { return Outputs(folder, "qvx_editor.holder.").size() == started; }));
        ++started;
        ASSERT_EQ(::kill(gone, SIGKILL), 0);
        ASSERT_TRUE(WaitFor([&] { return !ProgramAlive(gone); }));
        EXPECT_EQ(editor.Open({project.BuildEditorCommand(name)}, name, error), EditorChannel::Result::Started)
            << "with \"" << name << "\"";
    }
    ASSERT_TRUE(WaitFor([&] { return Outputs(folder, "qvx_editor.args.").size() == 3; }));
    ASSERT_TRUE(WaitFor([&] {
        // The files are sorted by names that end in a process id, which need not follow the order
        // of the starts, so the script's name is looked for in all of them.
        const auto args = Outputs(folder, "qvx_editor.args.");
        return std::any_of(args.begin(), args.end(),
                           [](const std::string& f) { return ReadFile(f).find("b.qvxtml") != std::string::npos; });
    })) << "the second start names the script";
    ASSERT_TRUE(WaitFor([&] { return Outputs(folder, "qvx_editor.holder.").size() == 3; }));
    editor.Forget();
}

} // namespace
