#include "viewer/frame/core/UpdateCycle.h"

#include "libqvxcommon/core/LogInfo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace qvx::app;
using qvx::common::LogEvent;
using qvx::common::LogInfo;

namespace {

// Records every hook call as a word.
struct Recorder : CycleHooks {
    std::vector<std::string> calls;
    std::vector<std::uint32_t> syncNumbers; // the first event's number of each delivered pair
    std::vector<std::int64_t> gotoTimes;
    std::vector<ServerCommand> commands;
    std::function<void(const std::string&)> during; // runs inside a hook

    void Call(const std::string& name)
    {
        calls.push_back(name);
        if (during)
            during(name);
    }
    void OnTick(bool) override { Call("tick"); }
    void OnInfoChanged() override { Call("info"); }
    void OnNewEvents() override { Call("events"); }
    void OnDisplayRefresh() override { Call("display"); }
    void OnSignalNamesChanged() override { Call("names"); }
    void OnRecordSettingsChanged() override { Call("record"); }
    void OnViewSettingsChanged() override { Call("view"); }
    void UpdateTitle() override { Call("title"); }
    void OnSyncSelection(const LogEvent& first, const LogEvent&) override
    {
        syncNumbers.push_back(first.Number());
        Call("sync");
    }
    void OnGotoTime(const std::int64_t& ns) override
    {
        gotoTimes.push_back(ns);
        Call("goto");
    }
    void OnServerCommand(ServerCommand command) override
    {
        commands.push_back(command);
        Call("command");
    }
    void Clear()
    {
        calls.clear();
        syncNumbers.clear();
        gotoTimes.clear();
        commands.clear();
    }
};

struct Fixture : ::testing::Test {
    std::unique_ptr<LogInfo> info = std::make_unique<LogInfo>();
    Fixture() { info->Clear(); }

    static LogEvent Numbered(std::uint32_t n)
    {
        LogEvent e;
        e.SetNumber(n);
        return e;
    }
    using Calls = std::vector<std::string>;
};

} // namespace

TEST_F(Fixture, FirstCycleRunsTheHooksOfWhatTheRecordHolds)
{
    UpdateCycle cycle(*info);
    cycle.Prime();
    Recorder hooks;
    cycle.Run(hooks, 0);
    EXPECT_EQ(hooks.calls, (Calls{"tick", "display", "names", "record", "view", "title"}))
        << "an empty new record: only the settings";

    info->ResetRecordInfo();
    info->IncrementSettingsCounter();
    UpdateCycle second(*info);
    second.Prime();
    Recorder more;
    second.Run(more, 10);
    EXPECT_EQ(more.calls, (Calls{"tick", "info", "events", "display", "names", "record", "view", "title"}));
    more.Clear();
    second.Run(more, 10);
    EXPECT_EQ(more.calls, (Calls{"tick"})) << "nothing changed";
}

TEST_F(Fixture, EachCounterCallsItsHooksOnceForAnyChange)
{
    UpdateCycle cycle(*info);
    cycle.Prime();
    Recorder hooks;
    cycle.Run(hooks, 5);
    struct Step {
        std::function<void()> change;
        std::uint32_t count;
        Calls calls;
    };
    const Step steps[] = {
        {[] {}, 7, {"tick", "events"}},
        {[] {}, 2, {"tick", "events"}}, // a cleared record shrinks: inequality, not growth
        {[&] { info->ResetRecordInfo(); }, 0, {"tick", "info", "events"}},
        {[&] { info->IncrementSettingsCounter(); }, 0, {"tick", "display", "names", "record", "view", "title"}},
        {[&] { cycle.RequestRefresh(); }, 0, {"tick", "events"}},
        {[&] { info->PublishGotoTime(-5); }, 0, {"tick", "goto"}},
        {[&] { info->SetSyncEvents(Numbered(1), Numbered(1)); }, 0, {"tick", "sync"}},
        {[&] { info->SetCommand(4); }, 0, {"tick", "command"}},
        {[&] { info->SetCommand(9); }, 0, {"tick"}}, // an unknown word: nothing
    };
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        hooks.Clear();
        steps[i].change();
        cycle.Run(hooks, steps[i].count);
        EXPECT_EQ(hooks.calls, steps[i].calls) << "step " << i;
    }
    EXPECT_TRUE(hooks.commands.empty());
}

TEST_F(Fixture, PublicationsCollapseToTheLastOneBetweenTwoCycles)
{
    UpdateCycle cycle(*info);
    cycle.Prime();
    Recorder hooks;
    cycle.Run(hooks, 0);
    hooks.Clear();
    info->SetSyncEvents(Numbered(1), Numbered(1));
    info->SetSyncEvents(Numbered(2), Numbered(2));
    info->PublishGotoTime(100);
    info->PublishGotoTime(200);
    cycle.Run(hooks, 0);
    EXPECT_EQ(hooks.syncNumbers, (std::vector<std::uint32_t>{2}));
    EXPECT_EQ(hooks.gotoTimes, (std::vector<std::int64_t>{200}));
}

TEST_F(Fixture, WhatWasPublishedBeforeAttachIsNotDeliveredWhatCameAfterIs)
{
    info->SetSyncEvents(Numbered(1), Numbered(1));
    info->PublishGotoTime(100);
    info->SetCommand(3);
    UpdateCycle cycle(*info);
    cycle.Prime(); // attach
    // While the view builds its window (not ready yet), the server asks for a report.
    info->SetCommand(4);
    info->PublishGotoTime(300);
    Recorder hooks;
    cycle.Run(hooks, 0); // the first ready cycle
    EXPECT_TRUE(hooks.syncNumbers.empty());
    EXPECT_EQ(hooks.gotoTimes, (std::vector<std::int64_t>{300}));
    EXPECT_EQ(hooks.commands, (std::vector<ServerCommand>{ServerCommand::ReportState}))
        << "a command posted while the view was starting is run";
}

TEST_F(Fixture, APublisherNeverReceivesItsOwnPairEvenWithAnotherPending)
{
    UpdateCycle a(*info);
    UpdateCycle b(*info);
    a.Prime();
    b.Prime();
    Recorder hooksA;
    Recorder hooksB;
    a.Run(hooksA, 0);
    b.Run(hooksB, 0);
    hooksA.Clear();
    hooksB.Clear();

    // A publishes; B publishes before its next cycle saw A's pair.
    a.PublishSync(*info, Numbered(10), Numbered(10), false);
    b.PublishSync(*info, Numbered(20), Numbered(20), false);
    a.Run(hooksA, 0);
    b.Run(hooksB, 0);
    EXPECT_EQ(hooksA.syncNumbers, (std::vector<std::uint32_t>{20})) << "A receives B's pair";
    EXPECT_TRUE(hooksB.syncNumbers.empty()) << "B never receives its own";

    // The other way round.
    hooksA.Clear();
    hooksB.Clear();
    b.PublishSync(*info, Numbered(21), Numbered(21), false);
    a.PublishSync(*info, Numbered(11), Numbered(11), false);
    a.Run(hooksA, 0);
    b.Run(hooksB, 0);
    EXPECT_TRUE(hooksA.syncNumbers.empty());
    EXPECT_EQ(hooksB.syncNumbers, (std::vector<std::uint32_t>{11}));

    // Asked for, a view gets its own publication back like every other view.
    hooksA.Clear();
    a.PublishSync(*info, Numbered(12), Numbered(12), true);
    a.Run(hooksA, 0);
    EXPECT_EQ(hooksA.syncNumbers, (std::vector<std::uint32_t>{12}));
}

TEST_F(Fixture, ServerCommandWords)
{
    struct Case {
        std::int32_t word;
        ServerCommand command;
    };
    const Case cases[] = {
        {0, ServerCommand::None},  {1, ServerCommand::Minimise},    {2, ServerCommand::Restore},
        {3, ServerCommand::Close}, {4, ServerCommand::ReportState}, {5, ServerCommand::Close},
        {6, ServerCommand::None},  {-1, ServerCommand::None},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ServerCommandFromWord(c.word), c.command) << c.word;
}

TEST_F(Fixture, ACycleStartedInsideAHookOnlyLooksAtServerCommands)
{
    UpdateCycle cycle(*info);
    cycle.Prime();
    Recorder hooks;
    cycle.Run(hooks, 0);
    hooks.Clear();
    // A hook that runs a nested event loop (a modal dialog), in which idle
    // events run further cycles while the record and the server go on.
    bool nested = false;
    hooks.during = [&](const std::string& name) {
        if (name != "events" || nested)
            return;
        nested = true;
        info->IncrementSettingsCounter();
        info->PublishGotoTime(1);
        info->SetCommand(3);
        EXPECT_TRUE(cycle.IsRunning());
        cycle.Run(hooks, 9);
        cycle.Run(hooks, 9);
    };
    cycle.Run(hooks, 3);
    EXPECT_EQ(hooks.calls, (Calls{"tick", "events", "command", "display", "names", "record", "view", "title", "goto"}))
        << "no hook re-entered; the close reached the view from inside";
    EXPECT_FALSE(cycle.IsRunning());
    hooks.Clear();
    cycle.Run(hooks, 9);
    EXPECT_EQ(hooks.calls, (Calls{"tick", "events"})) << "the count seen inside was not taken";
}

TEST_F(Fixture, TickerPacedCyclesDeliverNewEventsOnceATickerPeriod)
{
    UpdateCycle cycle(*info);
    cycle.Prime();
    cycle.SetTickerPaced(true);
    Recorder hooks;
    cycle.Run(hooks, 0);
    auto newEventCalls = [&] { return std::count(hooks.calls.begin(), hooks.calls.end(), "events"); };

    // A burst: events arrive between every two idle events, and each
    // delivery's repaint brings the next idle event at once (200 cycles a
    // period); the ticker fires between the periods.
    std::uint32_t count = 0;
    for (int period = 0; period < 5; ++period) {
        hooks.Clear();
        for (int idle = 0; idle < 200; ++idle) {
            count += 7;
            if (idle == 120)
                cycle.RequestRefresh();
            cycle.Run(hooks, count);
        }
        EXPECT_EQ(newEventCalls(), 1) << "period " << period;
        EXPECT_EQ(std::count(hooks.calls.begin(), hooks.calls.end(), "tick"), 200) << "OnTick: every cycle";
        cycle.TickerFired();
    }
    // What waited is delivered by the first cycle after the ticker fired.
    hooks.Clear();
    cycle.Run(hooks, count);
    EXPECT_EQ(hooks.calls, (Calls{"tick", "events"}));

    // Nothing new: no delivery, ticker or not; the other hooks are not paced.
    for (int period = 0; period < 3; ++period) {
        hooks.Clear();
        for (int idle = 0; idle < 50; ++idle)
            cycle.Run(hooks, count);
        cycle.TickerFired();
        EXPECT_EQ(newEventCalls(), 0) << "period " << period;
    }
    hooks.Clear();
    info->IncrementSettingsCounter();
    info->PublishGotoTime(3);
    cycle.Run(hooks, count);
    EXPECT_EQ(hooks.calls, (Calls{"tick", "display", "names", "record", "view", "title", "goto"}));

    // After a quiet spell the ticker has marked the period: the first new
    // event goes out at the next cycle, not a period later.
    hooks.Clear();
    cycle.Run(hooks, count + 1);
    EXPECT_EQ(hooks.calls, (Calls{"tick", "events"}));
}
