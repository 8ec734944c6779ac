// What qvx_serv leaves in shared memory: nothing when it ends in order, and
// at its next start nothing of a server that was killed.
#include "libqvxcommon/testing/GuiTest.h"
#include "server/tests/gui/ServerProcess.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>

#include <csignal>
#include <ctime>
#include <functional>
#include <string>

using qvx::server::testing::Reader;
using qvx::server::testing::ServerProcess;

namespace {

const char* const kLoadedDevice = "device \"QVX-RS232\" QVX00013 loaded\n";

bool ObjectExists(const wxString& name)
{
    struct stat info {};
    return lstat(("/dev/shm/" + name.utf8_string()).c_str(), &info) == 0;
}

// As if it had been left an hour ago (a killed server's objects are older
// than the grace a start gives young ones).
void Age(const wxString& name)
{
    const int fd = shm_open(("/" + name.utf8_string()).c_str(), O_RDWR, 0);
    ASSERT_GE(fd, 0) << name;
    const timespec old[2] = {{std::time(nullptr) - 3600, 0}, {std::time(nullptr) - 3600, 0}};
    EXPECT_EQ(futimens(fd, old), 0);
    close(fd);
}

// A running server and the names of the objects it made for its record.
struct RunningServer {
    ServerProcess server{kLoadedDevice};
    wxString info;
    wxString count;

    // A server a failed step left running is killed: what it made goes too.
    ~RunningServer()
    {
        server.process.reset();
        for (const wxString& name : {info, count})
            if (!name.empty())
                shm_unlink(("/" + name.utf8_string()).c_str());
    }

    void Start()
    {
        server.Start();
        ASSERT_TRUE(server.WaitForWindow()) << server.process->ErrorText();
        ASSERT_TRUE(server.WaitForCommand("28BFH"));
        Reader reader(server.Pid());
        ASSERT_TRUE(reader.Open());
        info = qvx::ipc::InfoBlockName(server.Pid());
        count = qvx::ipc::CountObjectName(reader.info.Get()->GetArrayFileName());
        ASSERT_TRUE(ObjectExists(info));
        ASSERT_TRUE(ObjectExists(count));
    }
};

TEST(QvxServLeftovers, EveryOrderlyEndRemovesTheRecordsObjects)
{
    struct Case {
        const char* how;
        std::function<void(ServerProcess&)> end;
    };
    const Case cases[] = {
        {"SIGTERM", [](ServerProcess& s) { s.process->Signal(SIGTERM); }},
        {"SIGINT", [](ServerProcess& s) { s.process->Signal(SIGINT); }},
        {"SIGHUP", [](ServerProcess& s) { s.process->Signal(SIGHUP); }},
        {"Quit", [](ServerProcess& s) { ASSERT_TRUE(qvx::testing::SendKeysTo(s.window, "ctrl+q")); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        RunningServer running;
        running.Start();
        if (HasFatalFailure())
            return;
        qvx::testing::CaptureWindow(running.server.window,
                                    qvx::server::testing::ScreenshotPath(std::string("leftovers-before-") + c.how));
        c.end(running.server);
        EXPECT_EQ(running.server.process->Wait(std::chrono::seconds(30)), 0) << running.server.process->ErrorText();
        EXPECT_FALSE(ObjectExists(running.info)) << "the information block";
        EXPECT_FALSE(ObjectExists(running.count)) << "the record's count";
    }
}

TEST(QvxServLeftovers, AStartRemovesWhatAKilledServerLeftAndNothingALiveProcessHolds)
{
    RunningServer killed;
    killed.Start();
    if (HasFatalFailure())
        return;
    killed.server.process->Signal(SIGKILL);
    EXPECT_EQ(killed.server.process->Wait(std::chrono::seconds(30)), 128 + SIGKILL);
    ASSERT_TRUE(ObjectExists(killed.info)) << "a killed server cannot remove its objects";
    ASSERT_TRUE(ObjectExists(killed.count));
    Age(killed.info);
    Age(killed.count);
    // The user's sync block, when the killed server made it: no assertion,
    // another server on the machine may hold it.
    if (ObjectExists(qvx::ipc::SyncBlockName()))
        Age(qvx::ipc::SyncBlockName());

    // Just as old, but this process holds it open (above every CRC: no
    // program's name).
    const wxString held = wxString::Format("qvx-info-%lld", 9000000000LL + getpid());
    const int heldFd = shm_open(("/" + held.utf8_string()).c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(heldFd, 0);
    Age(held);

    RunningServer next;
    next.Start();
    EXPECT_FALSE(ObjectExists(killed.info));
    EXPECT_FALSE(ObjectExists(killed.count));
    EXPECT_TRUE(ObjectExists(held)) << "in use by a live process";
    close(heldFd);
    shm_unlink(("/" + held.utf8_string()).c_str());
    if (next.server.process) {
        qvx::testing::CaptureWindow(next.server.window,
                                    qvx::server::testing::ScreenshotPath("leftovers-after-a-killed-server"));
        next.server.process->Signal(SIGTERM);
        EXPECT_EQ(next.server.process->Wait(std::chrono::seconds(30)), 0);
    }
}

} // namespace
