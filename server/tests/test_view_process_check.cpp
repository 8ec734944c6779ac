// Which processes count as views of a server: only those a state report may
// keep in the project, so another process cannot plant views to be started.
#include "libqvxcommon/core/ControlMessage.h"
#include "libqvxcommon/testing/FakeProgram.h"
#include "libqvxcommon/testing/TempFolder.h"
#include "server/core/OpenViewList.h"
#include "server/core/ViewMessages.h"
#include "server/core/ViewProcessCheck.h"
#include "server/settings/SettingsDocument.h"
#include "server/tests/SilentViewUi.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace qvx::server;

namespace {

// The server id the tests compare against. It is only a number in the -x arguments and in the
// calls, and no test starts a process for it.
constexpr pid_t kServer = 4242;

// A view process as /proc shows it.
struct FakeView : qvx::testsupport::FakeProgram {
    FakeView(const qvx::testsupport::TempFolder& folder, const std::string& name, const std::vector<std::string>& tail)
        : FakeProgram(folder.Path(), name, tail), pid(Pid())
    {
    }
    // Copied once in the constructor, when the base has already been built. The tests carry this
    // number out of a scope to ask about a process whose FakeView is gone.
    pid_t pid;
};

// A child that has exited and is not reaped yet: /proc shows its zombie.
class Zombie {
public:
    Zombie() : pid_(fork())
    {
        // _exit skips the exit handlers and the flushing of stdio buffers that the child has
        // copied from the test process.
        if (pid_ == 0)
            _exit(0);
        // Waits at most 500 times 10 ms, so 5 seconds, for the child to end. It must not call
        // waitpid here: reaping would remove the very zombie the test needs.
        for (int i = 0; i < 500 && !ProcessEnded(pid_); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Reaps the child. Until then the kernel keeps the process id taken, so no other process can
    // get it while a test asks about it.
    ~Zombie() { waitpid(pid_, nullptr, 0); }
    pid_t Pid() const { return pid_; }

private:
    pid_t pid_;
};

} // namespace

TEST(ViewProcessCheck, OnlyALiveProcessOfTheViewsProgramStartedForThisServerIsAView)
{
    qvx::testsupport::TempFolder folder("views");
    FakeView joined(folder, "qvx_dump", {"-x" + std::to_string(kServer)});
    // The same option as above but as two arguments, "-x" and "4242". Both spellings have to be
    // found in the command line.
    FakeView apart(folder, "qvx_log", {"-x", std::to_string(kServer)});
    FakeView other(folder, "qvx_signal", {"-x" + std::to_string(kServer + 1)});
    FakeView without(folder, "qvx_check", {"-g", "10x10+0+0"});
    pid_t dead = 0;
    {
        // The inner scope destroys this FakeView before the table is built, and only its id is
        // kept for the row of the ended process.
        FakeView gone(folder, "qvx_protocol", {"-x" + std::to_string(kServer)});
        dead = gone.pid;
    }
    struct Case {
        const char* what;
        pid_t pid;
        const char* program;
        bool view;
    };
    // The fifth row asks about the live qvx_dump of this server under the name qvx_log, so only
    // the name can make it fail. The third differs from the first two in the server id, 4243
    // instead of 4242.
    const Case cases[] = {
        {"started by the server (-x joined)", joined.pid, "qvx_dump", true},
        {"started by a view (-x apart)", apart.pid, "qvx_log", true},
        {"a view of another server", other.pid, "qvx_signal", false},
        {"no server named", without.pid, "qvx_check", false},
        {"another program's name", joined.pid, "qvx_log", false},
        {"a process that is no view (this test)", getpid(), "qvx_dump", false},
        {"a process that has ended", dead, "qvx_protocol", false},
        {"no process", 0, "qvx_dump", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsViewOfServer(c.pid, c.program, kServer), c.view) << c.what;
}

TEST(ViewProcessCheck, AStateReportOfAProcessThatIsNoViewPlantsNothing)
{
    qvx::testsupport::TempFolder folder("views");
    FakeView view(folder, "qvx_dump", {"-x" + std::to_string(kServer)});
    qvx::app::SettingsDocument project(nullptr);
    test::SilentViewUi ui;
    ViewProcesses processes(kServer);
    OpenViewList openViews(project, processes);
    ViewMessages messages(project, ui, openViews);
    // Puts the real process check behind the message handler, so a report is judged by the process
    // its id names and not just by the program name it claims.
    messages.SetViewCheck(
        [](long pid, const std::string& program) { return IsViewOfServer(static_cast<pid_t>(pid), program, kServer); });
    // The three reports carry the same program name and arguments and differ only in the process
    // id, so a difference in what is kept can come only from the id.
    const auto report = [](long pid) {
        return qvx::common::ControlMessage(1, static_cast<std::int32_t>(pid), "qvx_dump", " -a1").ToText();
    };
    messages.Handle(report(view.pid));
    messages.Handle(report(getpid())); // someone else's process claims to be a view
    messages.Handle(report(999999)); // a process id that names nobody
    const std::string key = "OpenViews.qvx_dump:" + qvx::common::ControlMessage(1, view.pid, "x", "").PidText();
    EXPECT_EQ(project.GetString(key + ".args"), " -a1") << "the view's report is kept";
    // Counting the children also catches an entry planted under a key the test does not think of.
    EXPECT_EQ(project.Store().Children("OpenViews").size(), 1u) << "and nothing else";
    EXPECT_EQ(messages.StateReports(), 3) << "every report answers the report command";
}

TEST(ViewProcessCheck, AViewOfThisServerThatHasJustEndedStaysAViewAndNoOtherProcessBecomesOne)
{
    qvx::testsupport::TempFolder folder("views");
    ViewProcesses views(kServer);
    pid_t started = 0, seen = 0, stranger = 0;
    {
        FakeView dump(folder, "qvx_dump", {"-x" + std::to_string(kServer)});
        FakeView signal(folder, "qvx_signal", {"-x" + std::to_string(kServer)});
        FakeView other(folder, "qvx_log", {"-x" + std::to_string(kServer + 1)});
        started = dump.pid;
        seen = signal.pid;
        stranger = other.pid;
        // Registered with the full path of the program, while the table below asks with the bare
        // name "qvx_dump" and still expects a match.
        views.Started(started, folder.File("qvx_dump"));
        // This question has an effect the table relies on: signal is never passed to Started, so
        // being seen live here is what lets it count as a view after its end.
        EXPECT_TRUE(views.IsView(seen, "qvx_signal")) << "live";
        EXPECT_FALSE(views.IsView(stranger, "qvx_log")) << "live, another server's";
    }
    FakeView live(folder, "qvx_log", {"-x" + std::to_string(kServer)});
    views.Started(live.pid, "qvx_check"); // its id was taken by another program since
    // The test process is alive but no view, so being registered must not be enough while the id
    // belongs to a running process.
    views.Started(getpid(), "qvx_dump");
    // Lives to the end of the test, so its id still names an unreaped child when the table is
    // checked.
    const Zombie zombie;
    views.Started(zombie.Pid(), "qvx_protocol");
    struct Case {
        const char* what;
        pid_t pid;
        const char* program;
        bool view;
    };
    // The id of the live qvx_log is asked twice: refused under the registered name qvx_check, then
    // accepted under its own. What was registered must not hide what is running now.
    const Case cases[] = {
        {"started here, ended", started, "qvx_dump", true},
        {"started here, ended, named as another program", started, "qvx_log", false},
        {"seen live as a view, ended", seen, "qvx_signal", true},
        {"another server's view, ended", stranger, "qvx_log", false},
        {"started here, its zombie", zombie.Pid(), "qvx_protocol", true},
        {"started here, the id now runs another program", live.pid, "qvx_check", false},
        {"that program is a live view itself", live.pid, "qvx_log", true},
        {"started here, the id now runs a process that is no view", getpid(), "qvx_dump", false},
        {"no process", 0, "qvx_dump", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(views.IsView(c.pid, c.program), c.view) << c.what;

    // Its last report is kept in the project.
    qvx::app::SettingsDocument project(nullptr);
    test::SilentViewUi ui;
    OpenViewList openViews(project, views);
    ViewMessages messages(project, ui, openViews);
    // Uses the same ViewProcesses object that has seen the processes start and end. A check that
    // looks only at live processes would refuse the report below.
    messages.SetViewCheck(
        [&views](long pid, const std::string& program) { return views.IsView(static_cast<pid_t>(pid), program); });
    messages.Handle(qvx::common::ControlMessage(1, started, "qvx_dump", " -a2").ToText());
    const std::string key = "OpenViews.qvx_dump:" + qvx::common::ControlMessage(1, started, "x", "").PidText();
    EXPECT_EQ(project.GetString(key + ".args"), " -a2");
}
