/*
 * Checks how the record state, the link state and the offline flag decide which record menu
 * entries and buttons are enabled and which button is pressed. Each rule is a plain function, so a
 * test passes in the values and compares the whole returned rule with a table row. Two smaller
 * rules follow: the link state a server starts with and the display width from which the switch
 * button shows.
 */
#include "server/core/MenuRules.h"
#include "server/core/RecordControl.h"

#include <gtest/gtest.h>

using namespace qvx::server;

TEST(RecordMenuRule, EnablesByRecordStateLinkStateAndOffline)
{
    struct Case {
        int state;
        int link;
        bool offline;
        RecordMenuRule rule; // stop, pause, start, scan, restore, file items
    };
    const std::vector<Case> cases = {
        {kStopped, kLinkAutonomous, false, {false, false, true, true, true, true}},
        {kPaused, kLinkAutonomous, false, {true, false, true, false, false, false}},
        {kRecording, kLinkAutonomous, false, {true, true, false, false, false, false}},
        {kStopped, kLinkMaster, false, {false, false, true, true, true, true}},
        {kRecording, kLinkMaster, false, {true, true, false, false, false, false}},
        // A slave: no record control, scan or factory reset, whatever the state.
        {kStopped, kLinkSlave, false, {false, false, false, false, false, true}},
        {kPaused, kLinkSlave, false, {false, false, false, false, false, true}},
        {kRecording, kLinkSlave, false, {false, false, false, false, false, true}},
        // Offline: a record can be opened and the program ended; there is
        // nothing to record from.
        {kStopped, kLinkAutonomous, true, {false, false, false, false, true, true}},
        {kStopped, kLinkSlave, true, {false, false, false, false, false, false}},
    };
    for (const Case& c : cases) {
        const auto rule = RecordMenuFor(c.state, c.link, c.offline);
        // The rule comes as an optional, so this has to be an ASSERT: going on to the dereference
        // below with an empty one would be undefined behaviour.
        ASSERT_TRUE(rule.has_value()) << c.state << " " << c.link << " " << c.offline;
        EXPECT_EQ(*rule, c.rule) << c.state << " " << c.link << " " << c.offline;
    }
    // 0 and 4 are no record states. They give an empty optional, which a caller can tell from a
    // rule with every entry disabled.
    EXPECT_FALSE(RecordMenuFor(0, kLinkAutonomous, false).has_value());
    EXPECT_FALSE(RecordMenuFor(4, kLinkMaster, false).has_value());
}

TEST(RecordButtonRule, PressesTheStateButtonAndKeepsWhatTheRuleDoesNotName)
{
    struct Case {
        int state;
        int link;
        bool offline;
        RecordButtonRule rule;
    };
    // An empty optional means the rule says nothing about that button. It stands at the button of
    // the state itself: third with kCmdStop, second with kCmdPause, first with kCmdStart. For a
    // slave or offline all three are false, yet the state's button is still the pressed one.
    const std::vector<Case> cases = {
        {kStopped, kLinkAutonomous, false, {true, false, std::nullopt, kCmdStop}},
        {kPaused, kLinkAutonomous, false, {true, std::nullopt, true, kCmdPause}},
        {kRecording, kLinkAutonomous, false, {std::nullopt, true, true, kCmdStart}},
        {kRecording, kLinkSlave, false, {false, false, false, kCmdStart}},
        {kStopped, kLinkSlave, false, {false, false, false, kCmdStop}},
        {kStopped, kLinkAutonomous, true, {false, false, false, kCmdStop}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RecordButtonsFor(c.state, c.link, c.offline), c.rule) << c.state << " " << c.link;
}

TEST(StartLinkState, AServerWhoseAnalyzerDoesNotAnswerIsNobodysSlave)
{
    // With false as first argument the second is ignored: kLinkSlave and 0 both give
    // kLinkAutonomous.
    EXPECT_EQ(StartLinkState(false, kLinkSlave), kLinkAutonomous);
    EXPECT_EQ(StartLinkState(false, 0), kLinkAutonomous);
    EXPECT_EQ(StartLinkState(true, kLinkSlave), kLinkSlave);
    EXPECT_EQ(StartLinkState(true, kLinkMaster), kLinkMaster);
}

TEST(SwitchButton, OnlyOnDisplaysWiderThan850Pixels)
{
    EXPECT_FALSE(ShowSwitchButton(850));
    EXPECT_TRUE(ShowSwitchButton(851));
}
