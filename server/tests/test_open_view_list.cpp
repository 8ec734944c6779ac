// The project's list of open views through a session: the views' reports,
// the user's and the server's closes, views that end by themselves and
// "Reopen closed views".
#include "libqvxcommon/core/ControlMessage.h"
#include "server/core/OpenViewList.h"
#include "server/core/ViewMessages.h"
#include "server/settings/SettingsDocument.h"
#include "server/tests/SilentViewUi.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace qvx::server {
void PrintTo(const OpenViewList::Start& start, std::ostream* out)
{
    *out << start.program << " \"" << start.arguments << '"';
}
} // namespace qvx::server

namespace {

using qvx::server::OpenViewList;
using qvx::server::ViewMessages;
using Starts = std::vector<OpenViewList::Start>;
using Strings = std::vector<std::string>;

// The processes as the list sees them: which run, which this server knows.
class FakeProcesses : public qvx::server::ViewProcessQuery {
public:
    std::map<long, std::string> running; // pid -> program
    std::map<long, bool> known;

    void Start(long pid, const std::string& program)
    {
        running[pid] = program;
        known[pid] = true;
    }
    void End(long pid) { running.erase(pid); }

    bool IsRunning(long pid, const std::string& program) override
    {
        const auto it = running.find(pid);
        return it != running.end() && it->second == program;
    }
    bool IsKnown(long pid) override { return known.count(pid) != 0; }
};

struct Session {
    qvx::app::SettingsDocument project{nullptr};
    FakeProcesses processes;
    OpenViewList list{project, processes};
    qvx::server::test::SilentViewUi ui;
    ViewMessages messages{project, ui, list};

    void Send(int code, long pid, const std::string& program, const std::string& arguments = {})
    {
        messages.Handle(qvx::common::ControlMessage(code, static_cast<std::int32_t>(pid), program, arguments).ToText());
    }
    // A view starts and reports itself.
    void Open(long pid, const std::string& program, const std::string& arguments)
    {
        processes.Start(pid, program);
        Send(1, pid, program, arguments);
    }
    // The entries as "program:pid args".
    Strings Entries() const
    {
        Strings out;
        for (const std::string& key : project.Store().Children("OpenViews"))
            out.push_back(key + project.GetString("OpenViews." + key + ".args"));
        return out;
    }
};

TEST(OpenViewList, ASessionListsExactlyTheOpenViewsAndTheOnesTheServerClosed)
{
    Session s;
    s.Open(0x10, "qvx_log", " -g600x400+0+150");
    s.Open(0x11, "qvx_dump", " -g500x400+610+150");
    s.Open(0x12, "qvx_signal", " -s1");
    s.Open(0x13, "qvx_switch", " -t1");
    s.Open(0x14, "qvx_editor", " --files=a.qvxtml");
    EXPECT_EQ(s.Entries().size(), 5u) << "the script editor is listed too";

    // The user closes the data view: it goes.
    s.Send(2, 0x11, "qvx_dump", " -g500x400+610+150");
    s.processes.End(0x11);
    EXPECT_EQ(s.Entries(),
              (Strings{"qvx_log:00000010 -g600x400+0+150", "qvx_signal:00000012 -s1", "qvx_switch:00000013 -t1",
                       "qvx_editor:00000014 --files=a.qvxtml"}));

    // "Reopen closed views" while they all run starts nothing, and keeps them.
    EXPECT_EQ(s.list.TakeClosed(), Starts{});
    EXPECT_EQ(s.Entries().size(), 4u);

    // "Close all views": each reports as it closes, then ends; they stay listed.
    s.list.ServerClosesViews();
    for (const auto& [pid, program] : std::map<long, std::string>(s.processes.running)) {
        s.Send(1, pid, program,
               pid == 0x10 ? " -g610x410+0+150"
                           : s.project.GetString("OpenViews." + OpenViewList::Key(program, pid) + ".args"));
        s.processes.End(pid);
    }
    s.list.DropEnded(); // what a save does first
    EXPECT_EQ(s.Entries(),
              (Strings{"qvx_log:00000010 -g610x410+0+150", "qvx_signal:00000012 -s1", "qvx_switch:00000013 -t1",
                       "qvx_editor:00000014 --files=a.qvxtml"}));

    // "Reopen closed views" starts those four with their last arguments; the
    // old entries go, the new processes list themselves.
    EXPECT_EQ(s.list.TakeClosed(),
              (Starts{{"qvx_log", " -g610x410+0+150"},
                      {"qvx_signal", " -s1"},
                      {"qvx_switch", " -t1"},
                      {"qvx_editor", " --files=a.qvxtml"}}));
    EXPECT_EQ(s.Entries(), Strings{});
    s.Send(1, 0x10, "qvx_log", " -late"); // a report of an old process that comes late
    EXPECT_EQ(s.Entries(), Strings{}) << "a replaced entry does not come back";
    s.Open(0x20, "qvx_log", " -g610x410+0+150");
    s.Open(0x21, "qvx_signal", " -s1");
    EXPECT_EQ(s.Entries(), (Strings{"qvx_log:00000020 -g610x410+0+150", "qvx_signal:00000021 -s1"}));
    EXPECT_EQ(s.list.TakeClosed(), Starts{}) << "a second reopen starts no second copies";
    s.Open(0x10, "qvx_check", " -s2"); // the number of an old process, taken by a new view
    EXPECT_EQ(s.Entries().back(), "qvx_check:00000010 -s2");
}

TEST(OpenViewList, ViewsThatEndedByThemselvesGoButALoadedProjectsViewsAllStart)
{
    Session s;
    // A project from a file: processes of an earlier server, none of ours.
    s.project.PutString("OpenViews.qvx_log:00001000.args", " -a");
    s.project.PutString("OpenViews.qvx_switch:00001001.args", " -t2");
    s.project.PutString("OpenViews.qvx_switch:00001002.args", " -t3");
    s.project.PutString("OpenViews.evil:00001003.args", " -x");
    s.Open(0x30, "qvx_dump", " -d");
    s.Open(0x31, "qvx_signal", " -s");
    s.processes.End(0x31); // it crashed: no word from it
    s.list.DropEnded();
    EXPECT_EQ(s.Entries(),
              (Strings{"qvx_log:00001000 -a", "qvx_switch:00001001 -t2", "qvx_switch:00001002 -t3", "evil:00001003 -x",
                       "qvx_dump:00000030 -d"}));
    // One switch editor at most: the second one would refuse to start. A name
    // that is no view is left to the command builder, which refuses it.
    EXPECT_EQ(s.list.TakeClosed(), (Starts{{"qvx_log", " -a"}, {"qvx_switch", " -t2"}, {"evil", " -x"}}));
    EXPECT_EQ(s.Entries(), (Strings{"qvx_dump:00000030 -d"}));

    // A closed switch editor does not start beside a running one.
    s.Open(0x40, "qvx_switch", " -t1");
    s.project.PutString("OpenViews.qvx_switch:00002000.args", " -t0");
    EXPECT_EQ(s.list.TakeClosed(), Starts{});
    EXPECT_EQ(s.Entries(), (Strings{"qvx_dump:00000030 -d", "qvx_switch:00000040 -t1"}));
}

TEST(OpenViewList, AProjectStartsABoundedNumberOfViews)
{
    Session s;
    for (int i = 0; i < 100; ++i)
        s.project.PutString("OpenViews." + OpenViewList::Key("qvx_log", 0x5000 + i) + ".args", " -n");
    EXPECT_EQ(s.list.TakeClosed().size(), qvx::app::SettingsDocument::kMaxReopenedViews);
    EXPECT_EQ(s.Entries(), Strings{}) << "the rest is forgotten";
}

TEST(OpenViewList, KeysAreTheProgramAndEightHexDigits)
{
    EXPECT_EQ(OpenViewList::Key("qvx_log", 0x1A2B), "qvx_log:00001A2B");
    struct Case {
        std::string key;
        bool ok;
        std::string program;
        long pid;
    };
    const Case cases[] = {
        {"qvx_log:00001A2B", true, "qvx_log", 0x1A2B},
        {"qvx_log:00001a2b", true, "qvx_log", 0x1A2B},
        {"qvx_log:1A2B", false, "", 0},
        {"qvx_log:00001A2G", false, "", 0},
        {":00001A2B", false, "", 0},
        {"qvx_log", false, "", 0},
    };
    for (const Case& c : cases) {
        std::string program;
        long pid = 0;
        EXPECT_EQ(OpenViewList::ParseKey(c.key, program, pid), c.ok) << c.key;
        if (c.ok) {
            EXPECT_EQ(program, c.program);
            EXPECT_EQ(pid, c.pid);
        }
    }
}

} // namespace
