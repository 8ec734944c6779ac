// Which processes count as views of a server: only those a state report may
// keep in the project, so another process cannot plant views to be started.
#include "libqvxcommon/core/ControlMessage.h"
#include "libqvxcommon/testing/FakeProgram.h"
#include "libqvxcommon/testing/TempFolder.h"
#include "server/core/ViewMessages.h"
#include "server/core/ViewProcessCheck.h"
#include "server/settings/SettingsDocument.h"

#include <gtest/gtest.h>

#include <unistd.h>

using namespace qvx::server;

namespace {

constexpr pid_t kServer = 4242;

// A view process as /proc shows it.
struct FakeView : qvx::testsupport::FakeProgram {
    FakeView(const qvx::testsupport::TempFolder& folder, const std::string& name, const std::vector<std::string>& tail)
        : FakeProgram(folder.Path(), name, tail), pid(Pid())
    {
    }
    pid_t pid;
};

class SilentViewUi : public ViewMessageUi {
public:
    bool ConfirmViewDefaults() override { return true; }
    void SendAnalyzerCommand(const std::string&) override {}
    void ShowManual(const std::string&) override {}
    void ShowRegions() override {}
    void AddRegion(std::int64_t, std::int64_t) override {}
    void OpenScriptEditor(const std::string&) override {}
};

} // namespace

TEST(ViewProcessCheck, OnlyALiveProcessOfTheViewsProgramStartedForThisServerIsAView)
{
    qvx::testsupport::TempFolder folder("views");
    FakeView joined(folder, "qvx_dump", {"-x" + std::to_string(kServer)});
    FakeView apart(folder, "qvx_log", {"-x", std::to_string(kServer)});
    FakeView other(folder, "qvx_signal", {"-x" + std::to_string(kServer + 1)});
    FakeView without(folder, "qvx_check", {"-g", "10x10+0+0"});
    pid_t dead = 0;
    {
        FakeView gone(folder, "qvx_protocol", {"-x" + std::to_string(kServer)});
        dead = gone.pid;
    }
    struct Case {
        const char* what;
        pid_t pid;
        const char* program;
        bool view;
    };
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
    SilentViewUi ui;
    ViewMessages messages(project, ui);
    messages.SetViewCheck(
        [](long pid, const std::string& program) { return IsViewOfServer(static_cast<pid_t>(pid), program, kServer); });
    const auto report = [](long pid) {
        return qvx::common::ControlMessage(1, static_cast<std::int32_t>(pid), "qvx_dump", " -a1").ToText();
    };
    messages.Handle(report(view.pid));
    messages.Handle(report(getpid())); // someone else's process claims to be a view
    messages.Handle(report(999999)); // a process id that names nobody
    const std::string key = "OpenViews.qvx_dump:" + qvx::common::ControlMessage(1, view.pid, "x", "").PidText();
    EXPECT_EQ(project.GetString(key + ".args"), " -a1") << "the view's report is kept";
    EXPECT_EQ(project.Store().Children("OpenViews").size(), 1u) << "and nothing else";
    EXPECT_EQ(messages.StateReports(), 3) << "every report answers the report command";
}
