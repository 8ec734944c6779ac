/*
 * Drives a RecordControl with user commands and with states as the analyzer would report them, and
 * checks what comes out: command strings at a simulated analyzer, calls noted by a fake window,
 * and changes to the record. Each table row builds a fresh Control, so nothing carries over to the
 * next one. Settings and link state are set before the command or state change under test. Events
 * that are to be there at a stop are stored after the switch to recording, because a new record
 * empties the store.
 */
#include "server/tests/ServerTestSupport.h"

#include "libqvxcommon/testing/EventMaker.h"

#include <gtest/gtest.h>

#include <ctime>

using namespace qvx::server;
using qvx::testsupport::MakeEvent;

namespace {

// Member order matters: control is declared last, so it is destroyed before the analyzer,
// settings, record and window it was built from. The other members are complete when the
// constructor body creates it.
struct Control {
    Control() { control = std::make_unique<RecordControl>(analyzer.Get(), settings, *record.store, window); }

    // Timestamps run from 0 to n - 1, so a test can tell from a timestamp which event it holds. A
    // failed ASSERT leaves only this helper; the calling test goes on.
    void StoreSome(int n)
    {
        for (int i = 0; i < n; ++i) {
            auto e = MakeEvent(0, static_cast<std::uint64_t>(i));
            ASSERT_TRUE(record.store->StoreEvent(e));
        }
    }

    test::SimulatedAnalyzer analyzer;
    test::Record record{100000};
    qvx::app::AnalyzerSettings settings;
    test::FakeWindow window;
    std::unique_ptr<RecordControl> control;
};

// The commands received, the eight register commands of a start time as one.
std::vector<std::string> Sent(const test::SimulatedAnalyzer& analyzer)
{
    std::vector<std::string> out;
    for (const std::string& c : analyzer.Commands()) {
        // A time command is five characters: a digit 0 to 7, one character that is not checked,
        // then "08w". Only digit 0 adds START-TIME and the other seven are dropped, so their
        // values and completeness are not compared. The meter command "0830h" is as long but ends
        // in "30h" and is passed on unchanged.
        const bool timePart = c.size() == 5 && c[0] >= '0' && c[0] <= '7' && c.compare(2, 3, "08w") == 0;
        if (!timePart)
            out.push_back(c);
        else if (c[0] == '0')
            out.push_back("START-TIME");
    }
    return out;
}

TEST(RecordControl, CommandsSendWhatTheStateAsksFor)
{
    struct Case {
        const char* what;
        int state; // the state the analyzer reported before
        int command;
        std::vector<std::string> sent;
        // The bits show up as the third character of the meter command: 3 gives 0830h, 1 gives
        // 0810h, 2 gives 0820h, and 0 sends none.
        int meterSource = 3; // "Connection.MeterSource": bit 0 data A, bit 1 data B
    };
    const Case cases[] = {
        {"stop", kRecording, kCommandStop, {"6w"}},
        {"pause while recording", kRecording, kCommandPause, {"7w"}},
        {"pause again continues", kPaused, kCommandPause, {"5w"}},
        {"start after a pause only continues", kPaused, kCommandStart, {"5w"}},
        // A new record measures its line when the meter is on.
        {"start while stopped", kStopped, kCommandStart, {"START-TIME", "5w", "0830h"}},
        {"start with the meter on A", kStopped, kCommandStart, {"START-TIME", "5w", "0810h"}, 1},
        {"start with the meter on B", kStopped, kCommandStart, {"START-TIME", "5w", "0820h"}, 2},
        {"start with the meter off", kStopped, kCommandStart, {"START-TIME", "5w"}, 0},
    };
    for (const Case& c : cases) {
        Control t;
        ASSERT_TRUE(t.settings.SetMeterSource(c.meterSource));
        // Paused is reached by way of recording. The reported states send nothing themselves,
        // which is why the expected list holds just the reply to the command.
        t.control->SetRecordState(c.state == kPaused ? kRecording : c.state);
        if (c.state == kPaused)
            t.control->SetRecordState(kPaused);
        t.control->OnRecordControl(c.command);
        EXPECT_EQ(Sent(t.analyzer), c.sent) << c.what;
        EXPECT_FALSE(t.window.Saw("ask unsaved")) << c.what;
    }
}

TEST(RecordControl, StartWithUnsavedEventsAsksFirst)
{
    struct Case {
        const char* what;
        int answer;
        std::string path;
        bool started;
        std::vector<std::pair<std::string, int>> saves;
        bool buttonsReset;
    };
    const Case cases[] = {
        {"save to a path: saved first, started by the follow-up",
         kAnswerYes,
         "/tmp/x.qvxlog",
         false,
         {{"/tmp/x.qvxlog", kFollowUpStartRecord}},
         false},
        {"save, file dialog cancelled", kAnswerYes, "", false, {}, false},
        {"don't save", kAnswerNo, "", true, {}, false},
        {"cancel", kAnswerCancel, "", false, {}, true},
    };
    for (const Case& c : cases) {
        Control t;
        t.StoreSome(3);
        t.window.answer = c.answer;
        t.window.savePath = c.path;
        t.control->OnRecordControl(kCommandStart);
        EXPECT_TRUE(t.window.Saw("ask unsaved")) << c.what;
        EXPECT_EQ(t.analyzer.Count("5w"), c.started ? 1 : 0) << c.what;
        EXPECT_EQ(t.window.saves, c.saves) << c.what;
        EXPECT_EQ(t.window.Saw("reset buttons"), c.buttonsReset) << c.what;
    }
    // No question when the warning is off or the option says so.
    for (int way = 0; way < 2; ++way) {
        Control t;
        t.StoreSome(3);
        if (way == 0)
            t.settings.SetUnsavedDataWarning(false);
        else
            t.control->SetIgnoreUnsavedData(true);
        t.control->OnRecordControl(kCommandStart);
        EXPECT_FALSE(t.window.Saw("ask unsaved")) << way;
        EXPECT_EQ(t.analyzer.Count("5w"), 1) << way;
    }
}

TEST(RecordControl, ANewRecordClearsTheRecordAndTakesTheLineState)
{
    Control t;
    t.record.info->SetCurrentLineState(0x0F, 0x05);
    t.record.info->Region(1).Set(1, 2, 1);
    t.StoreSome(4);
    const std::uint32_t before = static_cast<std::uint32_t>(std::time(nullptr));
    t.control->SetRecordState(kRecording);
    EXPECT_EQ(t.record.events->Count(), 0u);
    EXPECT_FALSE(t.record.info->Region(1).IsDefined());
    EXPECT_EQ(t.record.info->GetInitialLineState(), qvx::common::LineState(0x0F, 0x05));
    EXPECT_GE(t.record.info->GetRecordStartTime(), before);
    // The header values come in the other order than the arguments above: the second one, 0x05, is
    // Lls and the first, 0x0F, is Vls.
    EXPECT_EQ(t.control->Header().Lls(), 0x05);
    EXPECT_EQ(t.control->Header().Vls(), 0x0F);
    EXPECT_EQ(t.control->Header().StartTime(), t.record.info->GetRecordStartTime());
    EXPECT_TRUE(t.window.Saw("state 3 link 0"));

    // Pause and continue keep the record.
    t.StoreSome(2);
    t.control->SetRecordState(kPaused);
    t.control->SetRecordState(kRecording);
    EXPECT_EQ(t.record.events->Count(), 2u);
}

TEST(RecordControl, AutosaveAfterAStop)
{
    struct Case {
        int mode;
        int link;
        bool unsaved;
        bool saved;
    };
    // Mode 1 saves in the autonomous link state, mode 0 as master or slave but not when
    // autonomous, and mode 2 not even as master. Without unsaved events mode 1 saves nothing.
    const Case cases[] = {
        {1, kLinkAutonomous, true, true}, {1, kLinkAutonomous, false, false}, {0, kLinkAutonomous, true, false},
        {0, kLinkMaster, true, true},     {0, kLinkSlave, true, true},        {2, kLinkMaster, true, false},
    };
    for (const Case& c : cases) {
        Control t;
        t.settings.SetAutosaveMode(c.mode);
        t.settings.SetAutosaveDirectory("/records");
        t.settings.SetAutosaveFilePrefix("auto-");
        t.settings.SetSerialNumber("QVX00042");
        t.control->SetInitialLinkState(c.link);
        // Recording starts first since it clears the record; events stored earlier would be gone
        // at the stop.
        t.control->SetRecordState(kRecording);
        if (c.unsaved)
            t.StoreSome(2);
        t.control->SetRecordState(kStopped);
        ASSERT_EQ(t.window.saves.size(), c.saved ? 1u : 0u) << c.mode << " " << c.link;
        if (c.saved) {
            EXPECT_EQ(t.window.saves[0].second, kFollowUpNone);
            EXPECT_EQ(t.window.saves[0].first.rfind("/records/auto-QVX00042-", 0), 0u) << t.window.saves[0].first;
        }
    }
}

TEST(RecordControl, TapeLoopRecordsApartAndFillsTheRecordAtTheStop)
{
    Control t;
    t.settings.SetLoopMode(true);
    t.settings.SetLoopTimeOrEvents(1);
    t.settings.SetLoopMaxEvents(1000);
    t.control->SetupTapeLoop();
    const std::uint32_t commands = t.record.info->CommandCounter();
    t.control->SetRecordState(kRecording);
    EXPECT_TRUE(t.window.Saw("views off"));
    EXPECT_EQ(t.record.info->GetCommand(), 5) << "the views are told to close";
    EXPECT_EQ(t.record.info->CommandCounter(), commands + 1);
    // The loop keeps the last 1000 of 5000 events, timestamps 4000 to 4999. At the stop they move
    // to the record and are numbered anew from 0 to 999.
    t.StoreSome(5000);
    EXPECT_EQ(t.record.events->Count(), 0u);
    t.control->SetRecordState(kStopped);
    ASSERT_EQ(t.record.events->Count(), 1000u);
    EXPECT_EQ(t.record.events->At(0)->Timestamp(), 4000u) << "the newest 1000 events";
    EXPECT_EQ(t.record.events->At(0)->Number(), 0u);
    EXPECT_EQ(t.record.events->At(999)->Number(), 999u);
    EXPECT_TRUE(t.record.store->TapeLoop().IsEmpty());
    EXPECT_FALSE(t.record.store->TapeLoop().IsActive());
    EXPECT_TRUE(t.window.Saw("views on"));
    EXPECT_TRUE(t.window.Saw("reopen views"));
}

TEST(RecordControl, AFullRecordStopsAtOnce)
{
    Control t;
    t.control->SetRecordState(kRecording);
    EXPECT_TRUE(t.control->StopForFullRecord());
    EXPECT_EQ(t.control->RecordState(), kStopped);
    EXPECT_EQ(t.analyzer.Count("6w"), 1);
    EXPECT_FALSE(t.window.Saw("state 1 link 0")) << "the stop steps wait for the analyzer's marker";
}

TEST(RecordControl, AutosaveNameFollowsTheRecordStart)
{
    // 2024-03-05 06:07:08 local time.
    std::tm local{};
    // tm counts years from 1900 and months from 0, so 124 and 2 mean March 2024. With tm_isdst at
    // -1 mktime works out daylight saving itself. The name is built in local time too, so the
    // expected text does not depend on the machine's time zone.
    local.tm_year = 124;
    local.tm_mon = 2;
    local.tm_mday = 5;
    local.tm_hour = 6;
    local.tm_min = 7;
    local.tm_sec = 8;
    local.tm_isdst = -1;
    const auto start = static_cast<std::uint32_t>(std::mktime(&local));
    EXPECT_EQ(MakeAutosaveFileName("/data", "rec-", "QVX00001", start), "/data/rec-QVX00001-20240305060708.qvxlog");
}

} // namespace
