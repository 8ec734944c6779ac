// The server's main window in this process on the simulated analyzer: the
// menus and tool bar by record and link state, the status panel, the
// protocol scan against the simulator's meter and framing items, the manual
// reader, the regions dialog, the about box, the serial number and the console.
#include "device/Analyzer.h"
#include "device/AnalyzerFinder.h"
#include "device/FtdiPort.h"
#include "device/sim/Simulator.h"
#include "libqvxcommon/core/LogInfo.h"
#include "libqvxcommon/files/UserDataFolders.h"
#include "libqvxcommon/gui/kvwButton.h"
#include "libqvxcommon/gui/kvwToolbar.h"
#include "libqvxcommon/ipc/SharedArray.h"
#include "libqvxcommon/testing/EnvironmentGuard.h"
#include "libqvxcommon/testing/EventMaker.h"
#include "libqvxcommon/testing/GuiTest.h"
#include "libqvxcommon/testing/TempFolder.h"
#include "server/core/AnalyzerChoice.h"
#include "server/core/AnalyzerSetup.h"
#include "server/core/MenuRules.h"
#include "server/core/RecordControl.h"
#include "server/core/SharedRecord.h"
#include "server/dialogs/AboutDialog.h"
#include "server/tests/gui/AboutBoxCheck.h"
#include "server/dialogs/BookmarksDialog.h"
#include "server/dialogs/ConsoleDialog.h"
#include "server/dialogs/ScanDialog.h"
#include "server/gui/MyFrame.h"
#include "server/gui/StatusPanel.h"
#include "server/tests/gui/ServerWindow.h"

#include <gtest/gtest.h>

#include <csignal>
#include <wx/button.h>
#include <wx/clipbrd.h>
#include <wx/dcclient.h>
#include <wx/stattext.h>
#include <wx/grid.h>
#include <wx/menu.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

using namespace qvx::server;
using qvx::guitest::CaptureScreen;
using qvx::guitest::ProcessEvents;
using qvx::guitest::SettleWindows;
using qvx::guitest::WaitUntil;
using qvx::server::testing::kLine9600;
using qvx::server::testing::ServerWindow;

namespace {

// Compares the window's menu with what RecordMenuFor answers for the given record and link state.
// This shows that the window applies the rule, not that the rule itself is right. If there is no
// rule for the combination, the check stops before the empty optional is read.
void ExpectMenuFollowsTheRule(ServerWindow& window, int state, int link, bool offline, const std::string& what)
{
    const auto rule = RecordMenuFor(state, link, offline);
    ASSERT_TRUE(rule.has_value()) << what;
    EXPECT_EQ(window.MenuEnabled(kCmdStop), rule->stop) << what;
    EXPECT_EQ(window.MenuEnabled(kCmdPause), rule->pause) << what;
    EXPECT_EQ(window.MenuEnabled(kCmdStart), rule->start) << what;
    EXPECT_EQ(window.MenuEnabled(kCmdScan), rule->scan) << what;
    EXPECT_EQ(window.MenuEnabled(kCmdRestoreFactory), rule->restore) << what;
    for (int id : kFileItems) {
        if (window.HasMenu(id)) {
            EXPECT_EQ(window.MenuEnabled(id), rule->fileItems) << what << " item " << id;
        }
    }
}

struct Buttons {
    bool start, pause, stop;
};

// Checks two separate things of each button: whether it can be pressed, and whether it is down.
// They need not agree: a slave that records has all three inactive with Start still down.
// `pressed` names the one button that is down; the other two must be up.
void ExpectButtons(ServerWindow& window, Buttons expected, int pressed, const std::string& what)
{
    EXPECT_EQ(window.Button(kCmdStart)->IsActive(), expected.start) << what;
    EXPECT_EQ(window.Button(kCmdPause)->IsActive(), expected.pause) << what;
    EXPECT_EQ(window.Button(kCmdStop)->IsActive(), expected.stop) << what;
    for (int id : {kCmdStart, kCmdPause, kCmdStop})
        EXPECT_EQ(window.Button(id)->IsDown(), id == pressed) << what << " button " << id;
}

// The window's manuals come from a data folder of the test, with one manual
// in it: the model's English one.
std::string InstallManual(ServerWindow& window)
{
    // The file name follows the model of kLine9600, so the helper suits windows on that scenario.
    // One line of PDF header is enough, as the readers in these tests are stub scripts that do not
    // open it.
    const std::string data = window.File("data");
    std::filesystem::create_directories(data + "/manual");
    std::ofstream(data + "/manual/qvx-rs232-plus-en.pdf") << "%PDF-1.4\n";
    window->SetManualDataFolder(data);
    return data + "/manual/qvx-rs232-plus-en.pdf";
}

} // namespace

TEST(MainWindow, MenusAndRecordButtonsFollowEachRecordState)
{
    ServerWindow window(kLine9600);
    struct Step {
        int command; // 0: none, the start state
        int state;
        Buttons buttons;
        int pressed;
        const char* name;
    };
    const Step steps[] = {
        {0, kStopped, {true, false, false}, kCmdStop, "stopped"},
        {kCmdStart, kRecording, {true, true, true}, kCmdStart, "recording"},
        {kCmdPause, kPaused, {true, true, true}, kCmdPause, "paused"},
        {kCmdStart, kRecording, {true, true, true}, kCmdStart, "recording-again"},
    };
    // The steps build on one another: each command starts from the state the step before has
    // reached, so their order matters.
    for (const Step& step : steps) {
        if (step.command != 0)
            window.Command(step.command);
        // The analyzer's answer sets the state.
        ASSERT_TRUE(WaitUntil([&] { return window->Control().RecordState() == step.state; })) << step.name;
        ExpectMenuFollowsTheRule(window, step.state, kLinkAutonomous, false, step.name);
        ExpectButtons(window, step.buttons, step.pressed, step.name);
        window->Panel()->Redraw();
        SettleWindows();
        CaptureScreen(std::string("main-window-") + step.name);
    }
    // The record runs: the panel's running time and counters come from it.
    ASSERT_TRUE(WaitUntil([&] { return window->Panel()->Model().ItemText(4) != "Data B: ------"; }));
    // The line runs at 9600, yet the panel shows 115200, because the summary comes from the
    // settings and not from the data on the line.
    EXPECT_EQ(window->Panel()->Model().ItemText(1), "Asynchron: 115200 8N1") << "the line summary";
    // Whatever face the system gives the panel, each text shows whole and
    // stays clear of its neighbour and of the frame.
    window->Panel()->SetCounts(2'000'000'000, 2'000'000'000, 0);
    window->Panel()->Redraw();
    const auto& texts = window->Panel()->DrawnTexts();
    const int width = window->Panel()->GetClientSize().x;
    const auto right = [&](int i) {
        return texts[static_cast<std::size_t>(i)].x + texts[static_cast<std::size_t>(i)].width;
    };
    // The panel has two rows: texts 0, 1 and 3 (time, line summary, data A) and texts 2 and 4
    // (meter, data B). So 1 is compared with 3 and 2 with 4, and the last of each row must stay 8
    // pixels off the right edge.
    EXPECT_LT(right(0), texts[1].x) << "time and line summary";
    EXPECT_LT(right(1), texts[3].x) << "line summary and data A";
    EXPECT_LT(right(2), texts[4].x) << "meter and data B";
    EXPECT_LE(right(3), width - 8) << window->Panel()->Model().ItemText(3);
    EXPECT_LE(right(4), width - 8) << window->Panel()->Model().ItemText(4);
    SettleWindows();
    CaptureScreen("main-window-panel-large-counts");
}

TEST(MainWindow, AFullRecordFileStopsTheRecordingOnceAndSaysSoAfterThePumpRun)
{
    ServerWindow window(kLine9600, 0, "1280", false, 20 * 24); // room for 20 events
    // 480 bytes at 24 bytes an event give 20 events. The test rests on this size, so it is checked
    // before the record starts.
    ASSERT_EQ(window->Shared().Events().Capacity(), 20u);
    const auto stops = [&] {
        const std::vector<std::string> commands = window.Commands();
        return std::count(commands.begin(), commands.end(), "6w");
    };
    const auto stopsBefore = stops();
    qvx::guitest::ModalDialogAnswerer answers;
    // The box is modal, so the answer has to be in place before the start command. The function
    // runs when the box comes up, which is the moment to take the picture.
    answers.Answer([&](wxDialog*) {
        window->Panel()->Redraw();
        CaptureScreen("main-window-record-full");
        return wxID_OK;
    });
    window.Command(kCmdStart);
    ASSERT_TRUE(WaitUntil([&] { return !answers.Seen().empty(); })) << window->Shared().Events().Count() << " events";
    const qvx::guitest::SeenDialog box = answers.Seen().front();
    EXPECT_EQ(box.title, "Record file full");
    EXPECT_NE(box.message.Find(wxString::FromUTF8(window->Shared().RecordFile())), wxNOT_FOUND) << box.message;
    EXPECT_NE(box.message.Find("maximum of 20 events"), wxNOT_FOUND) << box.message;
    // The analyzer was told to stop once; the pump goes on running and says
    // nothing more, and the record keeps what it holds.
    EXPECT_FALSE(WaitUntil([&] { return answers.Seen().size() > 1; }, std::chrono::milliseconds(500)));
    // The wait above returns false after its full half second if no second box comes, which leaves
    // the pump time to send a second stop too.
    EXPECT_EQ(stops() - stopsBefore, 1);
    EXPECT_EQ(window->Control().RecordState(), kStopped);
    EXPECT_EQ(window->Shared().Events().Count(), 20u);
}

TEST(MainWindow, ALinkStateChangeRedrawsTheDisplayAndLeavesTheRecordAlone)
{
    ServerWindow window(kLine9600);
    window.Command(kCmdStart);
    ASSERT_TRUE(WaitUntil([&] { return window->Control().RecordState() == kRecording; }));
    const auto commands = window.Commands().size();
    // Set directly on the record control, so no second server is needed to make this one a slave.
    window->Control().SetLinkState(kLinkSlave);
    ProcessEvents();
    EXPECT_EQ(window->Control().RecordState(), kRecording);
    EXPECT_EQ(window.Commands().size(), commands) << "no record command went out";
    ExpectMenuFollowsTheRule(window, kRecording, kLinkSlave, false, "slave while recording");
    ExpectButtons(window, {false, false, false}, kCmdStart, "slave while recording");
    EXPECT_EQ(window->Panel()->Model().LinkText(), "Slave");
    window->Panel()->Redraw();
    SettleWindows();
    CaptureScreen("main-window-slave");
}

TEST(MainWindow, AnOfflineServerIsNobodysSlaveAndCanOpenAndQuit)
{
    ServerWindow window(""); // no analyzer
    ASSERT_TRUE(window->IsOffline());
    EXPECT_EQ(window->Control().LinkState(), kLinkAutonomous);
    ExpectMenuFollowsTheRule(window, kStopped, kLinkAutonomous, true, "offline");
    EXPECT_TRUE(window.MenuEnabled(kCmdQuit));
    EXPECT_TRUE(window.MenuEnabled(kCmdOpenRecord));
    EXPECT_TRUE(window.MenuEnabled(kCmdRestoreFactory));
    ExpectButtons(window, {false, false, false}, kCmdStop, "offline");
    // Command hands the event straight to the frame, past the disabled menu item, so the frame
    // itself has to refuse the start.
    window.Command(kCmdStart); // the key still reaches nothing
    EXPECT_EQ(window->Control().RecordState(), kStopped);
    EXPECT_EQ(window->Panel()->Model().LinkText(), "");
    CaptureScreen("main-window-offline");
}

TEST(MainWindow, AChosenAnalyzerThatDoesNotOpenLeavesAnOfflineServerThatOpensRecordFiles)
{
    // The last argument picks the first device on the bus whether it opens or not; the values
    // before it are the defaults, written out to reach it. The open failure thus meets the frame
    // and not the choice of analyzer.
    ServerWindow window("device \"QVX-RS232-PLUS\" QVX00031 loaded open-fail\n", 0, "1280", true);
    EXPECT_FALSE(window->IsConnected()) << "an unopened port is never read";
    ASSERT_TRUE(window->IsOffline());
    EXPECT_EQ(window->Control().LinkState(), kLinkAutonomous);
    ExpectMenuFollowsTheRule(window, kStopped, kLinkAutonomous, true, "open failed");
    ExpectButtons(window, {false, false, false}, kCmdStop, "open failed");

    std::vector<qvx::common::LogEvent> events;
    // Stamps run from 1000 to 200000 in steps of 1000, with the first argument alternating between
    // 0 and 1. The last event, index 199, thus carries 1000 * 200 = 200000, the value checked
    // after loading.
    for (int i = 0; i < 200; ++i)
        events.push_back(qvx::testsupport::MakeEvent(static_cast<std::uint8_t>(i % 2), 1000ull * (i + 1), 0x41));
    const std::string record = window.File("offline.qvxlog");
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // window opens it. The + binds tighter than <<, so header and events go out as one string.
    std::ofstream(record, std::ios::binary)
        << qvx::testsupport::StandardHeader(1700000000, "analyzer:2\n") + qvx::testsupport::EventBytes(events);
    qvx::guitest::ModalDialogAnswerer answers;
    // No box is expected. The answerer is there so that an error box would be recorded and
    // answered instead of holding up the test.
    answers.Answer(wxID_OK);
    window->OpenDroppedFile(wxString::FromUTF8(record));
    ASSERT_TRUE(WaitUntil([&] { return window->Shared().Events().Count() == 200; }))
        << window->Shared().Events().Count() << " events, " << answers.Seen().size() << " boxes";
    EXPECT_EQ(window->Shared().Events().At(199)->Timestamp(), 200000u);
    EXPECT_EQ(window->Shared().Info().GetRecordStartTime(), 1700000000u);
    EXPECT_TRUE(answers.Seen().empty()) << answers.Seen()[0].title;
    EXPECT_EQ(window->Control().RecordState(), kStopped);
    window->Panel()->Redraw();
    SettleWindows();
    CaptureScreen("main-window-open-failed-record-loaded");
}

TEST(MainWindow, TheSwitchItemAndButtonOnlyForRs232AndTheConsoleOnlyForDebugging)
{
    struct Case {
        const char* device;
        const char* width;
        int debugLevel;
        bool item;
        bool button;
        bool console;
    };
    // The second case differs from the first in the narrow display and the debug level: the width
    // costs it the button but not the menu item, and the level brings the console. The third shows
    // that a wide display gives no button to a model without the switch.
    const Case cases[] = {
        {"QVX-RS232", "1280", 0, true, true, false},
        {"QVX-RS232", "850", 1, true, false, true},
        {"QVX-RS485", "1280", 0, false, false, false},
    };
    for (const Case& c : cases) {
        ServerWindow window(std::string("device \"") + c.device + "\" QVX00032 loaded\n", c.debugLevel, c.width);
        EXPECT_EQ(window.HasMenu(kCmdSwitch), c.item) << c.device << " " << c.width;
        EXPECT_EQ(window.Button(kCmdSwitch) != nullptr, c.button) << c.device << " " << c.width;
        EXPECT_EQ(window.HasMenu(kCmdConsole), c.console) << c.device;
        if (c.item) {
            // After the signal view: a separator, then the switch item.
            wxMenu* view = window->GetMenuBar()->GetMenu(2);
            EXPECT_TRUE(view->FindItemByPosition(5)->IsSeparator());
            EXPECT_EQ(view->FindItemByPosition(6)->GetId(), kCmdSwitch);
        }
        if (c.button)
            CaptureScreen("main-window-rs232-switch-button");
    }
}

TEST(MainWindow, ScanMeasures9600And8N1UseScanKeepsTheUnmeasuredFieldsAndOneSetUpFollows)
{
    ServerWindow window(kLine9600);
    auto& settings = window->EditSettings();
    qvx::common::UartParameters uart;
    // Rate, data bits and parity all differ from the 9600 8N1 on the line, so each one that comes
    // out right was taken from the scan. The inversion is the field that must survive.
    uart.bitrate = 115200;
    uart.dataBits = 7;
    uart.parity = 2;
    uart.invert = true;
    settings.SetParameters(0, &uart);
    settings.SetMeterSource(0); // off: the scan measures both inputs anyway
    const std::size_t before = window.Commands().size();

    bool measured = false;
    // ScanProtocol below blocks in the modal scan dialog, so the user's part is queued first and
    // runs inside that dialog's loop. `measured` stays false if the dialog is not found or the
    // scan does not end within 20 seconds, and the ASSERT after the call then stops the test.
    window->CallAfter([&] {
        auto* dialog = dynamic_cast<ScanDialogAsync*>(wxWindow::FindWindowById(kScannerWindow));
        ASSERT_NE(dialog, nullptr);
        SettleWindows();
        CaptureScreen("scan-async-before");
        EXPECT_FALSE(dialog->UseButton()->IsEnabled());
        wxCommandEvent start(wxEVT_BUTTON, dialog->StartButton()->GetId());
        start.SetEventObject(dialog->StartButton());
        dialog->StartButton()->GetEventHandler()->ProcessEvent(start);
        measured = WaitUntil([&] { return !dialog->Scanner().IsRunning(); }, std::chrono::seconds(20));
        SettleWindows();
        CaptureScreen("scan-async-result");
        EXPECT_EQ(dialog->Grid()->GetCellValue(0, 1), "9600");
        EXPECT_EQ(dialog->Grid()->GetCellValue(1, 1), "8N1");
        EXPECT_TRUE(dialog->UseButton()->IsEnabled());
        wxCommandEvent use(wxEVT_BUTTON, wxID_OK);
        use.SetEventObject(dialog->UseButton());
        dialog->UseButton()->GetEventHandler()->ProcessEvent(use);
    });
    window->ScanProtocol();
    ASSERT_TRUE(measured);

    EXPECT_EQ(settings.GetUart().bitrate, 9600);
    EXPECT_EQ(settings.GetUart().dataBits, 8);
    EXPECT_EQ(settings.GetUart().parity, 0);
    EXPECT_TRUE(settings.GetUart().invert) << "what the scan does not measure stays";
    EXPECT_EQ(window->Shared().Info().GetBitrate(), 9600) << "published to the views";
    window->Panel()->Redraw();
    EXPECT_EQ(window->Panel()->Model().ItemText(1), "Asynchron: 9600 8N1");

    const std::vector<std::string> all = window.Commands();
    const std::vector<std::string> log(all.begin() + static_cast<long>(before), all.end());
    ASSERT_FALSE(log.empty());
    std::string joined;
    for (const auto& c : log)
        joined += c + " ";
    EXPECT_EQ(log.front(), "0830h") << "the meter measures both inputs: " << joined;
    // What the scan itself sends comes before the meter is stopped, so the count of set-ups starts
    // there. A set-up is told by the command's last letter, k; the check for an empty line comes
    // first because back() needs at least one character.
    std::size_t stop = 0;
    while (stop < log.size() && log[stop] != "0800h")
        ++stop;
    ASSERT_LT(stop, log.size()) << "the scanner stopped the meter";
    int setUps = 0;
    for (std::size_t i = stop; i < log.size(); ++i)
        setUps += !log[i].empty() && log[i].back() == 'k' ? 1 : 0;
    EXPECT_EQ(setUps, 1) << "one set-up after the scan";

    // The settings dialog opens right after the scan.
    qvx::guitest::ModalDialogAnswerer answers;
    // No events may be processed between ScanProtocol and this point: the settings dialog is still
    // waiting in the queue, and it needs the answerer in place before ProcessEvents opens it.
    answers.Answer(wxID_CANCEL);
    ProcessEvents();
    ASSERT_EQ(answers.Seen().size(), 1u);
    EXPECT_EQ(answers.Seen()[0].title, "Settings");
}

// The scanner dialog of the current transmission, started by the user and
// driven until its run ends; `check` looks at the result, then "Use scan" is
// pressed when `use` (else Close).
void RunScan(ServerWindow& window, const std::string& screenshot, bool use,
             const std::function<void(ScanDialogBase&)>& check)
{
    bool ended = false;
    window->CallAfter([&] {
        // The base class is enough here, so the same steps serve the SSI and the Manchester
        // dialog.
        auto* dialog = dynamic_cast<ScanDialogBase*>(wxWindow::FindWindowById(kScannerWindow));
        ASSERT_NE(dialog, nullptr);
        wxCommandEvent start(wxEVT_BUTTON, dialog->StartButton()->GetId());
        start.SetEventObject(dialog->StartButton());
        dialog->StartButton()->GetEventHandler()->ProcessEvent(start);
        ended = WaitUntil([&] { return !dialog->Scanner().IsRunning(); }, std::chrono::seconds(20));
        SettleWindows();
        CaptureScreen(screenshot);
        check(*dialog);
        const int id = use ? wxID_OK : wxID_CANCEL;
        // With a refused result the Use button is disabled, so the dialog is then left through its
        // cancel button. The caller has to pass `use` to match the result it expects.
        wxButton* button = use ? dialog->UseButton() : dynamic_cast<wxButton*>(dialog->FindWindow(wxID_CANCEL));
        wxCommandEvent press(wxEVT_BUTTON, id);
        press.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(press);
    });
    window->ScanProtocol(); // what "Scan Protocol" runs
    EXPECT_TRUE(ended) << screenshot;
    // The settings dialog that follows every scan.
    qvx::guitest::ModalDialogAnswerer answers;
    answers.Answer(wxID_CANCEL);
    ProcessEvents();
}

// The value column from top to bottom. Comparing the whole list also checks the number of rows,
// such as the single rate row of Manchester or the sixth row that a warning adds to SSI.
std::vector<std::string> GridValues(ScanDialogBase& dialog)
{
    std::vector<std::string> values;
    for (int row = 0; row < dialog.Grid()->GetNumberRows(); ++row)
        values.push_back(dialog.Grid()->GetCellValue(row, 1).utf8_string());
    return values;
}

TEST(MainWindow, SsiScanMeasuresTheSimulatedLineAndRefusesAWordWithWarnings)
{
    // Clock period 400 x 5 ns, 24 clocks, monoflop 500 x 40 ns, repeat 25000 x 40 ns;
    // the second word adds the warning "clock mismatch".
    struct Case {
        const char* word;
        std::vector<std::string> rows;
        bool usable;
        const char* screenshot;
    };
    // The rows follow from the figures above: 400 x 5 ns is a 2 us clock period, so 500000 Hz; 500
    // x 40 ns is 20 us; 25000 x 40 ns is 1000 us. With a warning, "No warnings" gives way to two
    // rows, and the result cannot be used though the same figures were measured.
    const Case cases[] = {
        {"0018061A81F40190", {"500000 Hz", "24", "20 us", "1000 us", "No warnings"}, true, "scan-ssi-result"},
        {"0118061A81F40190",
         {"500000 Hz", "24", "20 us", "1000 us", "01", "Setup must be 24"},
         false,
         "scan-ssi-warning"},
    };
    for (const Case& c : cases) {
        ServerWindow window(std::string("device \"QVX-RS232-PLUS\" QVX00031 loaded\nssi-scan ") + c.word + "\n");
        auto& settings = window->EditSettings();
        // The start values 100000 and 13 differ from the measured 500000 and 24, so the checks
        // below can tell taken from kept in both cases.
        qvx::common::SsiParameters ssi;
        ssi.bitrate = 100000;
        ssi.bits = 13;
        ssi.delay = 1;
        ssi.doubleTransmission = true;
        settings.SetParameters(qvx::common::TransmissionSsi, &ssi);
        settings.SetTransmission(qvx::common::TransmissionSsi);
        // Configured by hand, because the settings were changed through the reference and not by a
        // dialog. The same mode is asked for again after the scan, whether its result was used or
        // refused.
        ASSERT_TRUE(ConfigureAnalyzer(window->GetAnalyzer(), settings));
        ASSERT_EQ(window.Device().TransmissionMode(), 5);
        RunScan(window, c.screenshot, c.usable, [&](ScanDialogBase& dialog) {
            EXPECT_EQ(GridValues(dialog), c.rows) << c.word;
            EXPECT_EQ(dialog.UseButton()->IsEnabled(), c.usable) << c.word;
        });
        const auto& taken = settings.GetSsi();
        EXPECT_EQ(taken.bitrate, c.usable ? 500000 : 100000) << c.word;
        EXPECT_EQ(taken.bits, c.usable ? 24 : 13) << c.word;
        EXPECT_EQ(taken.delay, 1) << "not measured, kept";
        EXPECT_TRUE(taken.doubleTransmission) << "not measured, kept";
        EXPECT_EQ(window.Device().TransmissionMode(), 5) << "set up again after the scan";
    }
}

TEST(MainWindow, ManchesterScanTakesTheMeteredRateAndKeepsTheRest)
{
    ServerWindow window("device \"QVX-RS232-PLUS\" QVX00031 loaded\nline A 250000 8N1\n");
    auto& settings = window->EditSettings();
    qvx::common::ManchesterParameters manchester;
    // The scan measures the rate alone, as its one grid row shows, so these two have to come back
    // as set here.
    manchester.msbFirst = false;
    manchester.type = 2;
    settings.SetParameters(qvx::common::TransmissionManchester, &manchester);
    settings.SetTransmission(qvx::common::TransmissionManchester);
    settings.SetMeterSource(0);
    ASSERT_TRUE(ConfigureAnalyzer(window->GetAnalyzer(), settings));
    const std::size_t before = window.Commands().size();
    RunScan(window, "scan-manchester-result", true, [&](ScanDialogBase& dialog) {
        EXPECT_EQ(GridValues(dialog), std::vector<std::string>{"250000"});
        EXPECT_TRUE(dialog.UseButton()->IsEnabled());
    });
    EXPECT_EQ(settings.GetManchester().bitrate, 250000);
    EXPECT_FALSE(settings.GetManchester().msbFirst) << "not measured, kept";
    EXPECT_EQ(settings.GetManchester().type, 2) << "not measured, kept";
    EXPECT_EQ(window->Shared().Info().GetBitrate(), 250000) << "published to the views";
    const auto log = window.Commands();
    ASSERT_GT(log.size(), before);
    EXPECT_EQ(log[before], "0830h") << "the meter measures both inputs";
}

TEST(MainWindow, AFactoryResetSetsTheAnalyzerUpWithWhatItRestored)
{
    struct Case {
        int answer;
        std::uint32_t rate;
        int dataBits;
        char parity;
    };
    // Yes restores 115200 8N1. No must leave the 9600 7E1 set below, which differs from it in
    // rate, data bits and parity, so neither answer can pass for the other.
    for (const Case& c : {Case{wxID_YES, 115200, 8, 'N'}, Case{wxID_NO, 9600, 7, 'E'}}) {
        ServerWindow window(kLine9600);
        auto& settings = window->EditSettings();
        qvx::common::UartParameters uart;
        uart.bitrate = 9600;
        uart.dataBits = 7;
        uart.parity = 2;
        settings.SetParameters(qvx::common::TransmissionUart, &uart);
        // The settings were edited in place, so analyzer, panel and shared info are brought into
        // line by hand. The ASSERT on 9600 then makes sure that the rate after Yes is the work of
        // the reset and not left from the start-up.
        ASSERT_TRUE(ConfigureAnalyzer(window->GetAnalyzer(), settings));
        window->UpdatePanelSettings();
        window->UpdateInfoSettings();
        ASSERT_EQ(window.Device().ReceiverFraming().bitRate, 9600u);

        qvx::guitest::ModalDialogAnswerer answers;
        answers.Answer(c.answer);
        window.Command(kCmdRestoreFactory);
        ASSERT_EQ(answers.Seen().size(), 1u);
        EXPECT_EQ(answers.Seen()[0].title, "Restore factory settings");
        const auto rx = window.Device().ReceiverFraming();
        EXPECT_EQ(rx.bitRate, c.rate) << "the analyzer receives what the settings hold";
        EXPECT_EQ(rx.dataBits, c.dataBits);
        EXPECT_EQ(rx.parity, c.parity);
        EXPECT_EQ(settings.GetUart().bitrate, static_cast<int>(c.rate));
        EXPECT_EQ(window->Shared().Info().GetBitrate(), static_cast<int>(c.rate)) << "published to the views";
        window->Panel()->Redraw();
        EXPECT_EQ(window->Panel()->Model().ItemText(1),
                  wxString::Format("Asynchron: %u %d%c1", c.rate, c.dataBits, c.parity).utf8_string());
    }
}

TEST(MainWindow, AClosedScanChangesNothingAndStillSetsUpTheAnalyzer)
{
    ServerWindow window(kLine9600);
    // A copy, since auto drops a reference, so it still holds the old values if the scan should
    // change the settings.
    const auto uart = window->Settings().GetUart();
    const std::size_t before = window.Commands().size();
    window->CallAfter([&] {
        auto* dialog = dynamic_cast<wxDialog*>(wxWindow::FindWindowById(kScannerWindow));
        ASSERT_NE(dialog, nullptr);
        dialog->EndModal(wxID_CANCEL);
    });
    window->ScanProtocol();
    EXPECT_EQ(window->Settings().GetUart(), uart);
    int setUps = 0;
    const auto log = window.Commands();
    // No run was started, so the count can begin at the scan's first command; one set-up is
    // expected though nothing changed.
    for (std::size_t i = before; i < log.size(); ++i)
        setUps += !log[i].empty() && log[i].back() == 'k' ? 1 : 0;
    EXPECT_EQ(setUps, 1);
    qvx::guitest::ModalDialogAnswerer answers;
    answers.Answer(wxID_CANCEL);
    ProcessEvents();
    EXPECT_EQ(answers.Seen().size(), 1u) << "the settings dialog follows";
}

TEST(MainWindow, TheManualReaderGetsTheFileAndTheDestinationAsSeparateArguments)
{
    ServerWindow window(kLine9600);
    InstallManual(window);
    // A stub reader that writes its argument vector, one argument a line.
    const std::string argsFile = window.File("reader-args.txt");
    const std::string reader = window.File("reader.sh");
    // "$@" keeps each argument whole, so a destination split at its blanks would fill several
    // lines. The list is written under another name and then renamed, so the test, which waits for
    // the file to exist, cannot read half of it.
    std::ofstream(reader) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > " << argsFile << ".part\nmv "
                          << argsFile << ".part " << argsFile << "\n";
    chmod(reader.c_str(), 0755);
    const std::string globals = window->GlobalsFilePath();
    ASSERT_TRUE(std::filesystem::exists(globals)) << "written at the first start";
    // Replaces the reader command the window wrote at its first start. {DEST} and {FILE} stand for
    // the destination and the manual's path, and the window has to pick up the new line without a
    // restart.
    ASSERT_TRUE(qvx::common::WriteGlobalsFile(wxString::FromUTF8(globals),
                                              wxString::FromUTF8(reader + " --named-dest={DEST} {FILE}")));

    window.Command(kCmdHelp, "\"Control Program - Protocol scan\"");
    ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(argsFile); }));
    const std::string args = qvx::testsupport::ReadFile(argsFile);
    EXPECT_NE(args.find("--named-dest=Control Program - Protocol scan\n"), std::string::npos) << args;
    EXPECT_NE(args.find("/manual/qvx-rs232-plus-en.pdf\n"), std::string::npos) << args;
    // One reader runs at a time, so the next request has to wait for this one to be gone.
    ASSERT_TRUE(WaitUntil([&] { return !window->ManualReaderOpen(); }, std::chrono::seconds(30)));

    // A destination with a quote inside starts nothing.
    std::filesystem::remove(argsFile);
    // Neither request may start a reader. If the quoted text were pasted into a command line,
    // --remote would become an option of its own. The newline at the end of the text searched for
    // below matters as well: it tells plain "Control Program" from the longer destination used
    // first.
    window.Command(kCmdHelp, "\"a\" --remote \"b\"");
    window.Command(kCmdHelp, wxString("x\n--y"));
    // The help without a topic shows the program's chapter.
    window.Command(kCmdHelp);
    ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(argsFile); }));
    EXPECT_NE(qvx::testsupport::ReadFile(argsFile).find("--named-dest=Control Program\n"), std::string::npos)
        << qvx::testsupport::ReadFile(argsFile);
}

TEST(MainWindow, AManualThatIsNotInstalledIsSaidInABoxWithItsPathAndNoReaderStarts)
{
    ServerWindow window(kLine9600);
    const std::string data = window.File("empty-data");
    std::filesystem::create_directories(data);
    window->SetManualDataFolder(data);
    const std::string starts = window.File("reader-starts.txt");
    const std::string reader = window.File("reader.sh");
    // Each start would add a line to this file, so its absence at the end shows that no reader ran
    // for either request.
    std::ofstream(reader) << "#!/bin/sh\necho x >> " << starts << "\n";
    chmod(reader.c_str(), 0755);
    ASSERT_TRUE(qvx::common::WriteGlobalsFile(wxString::FromUTF8(window->GlobalsFilePath()),
                                              wxString::FromUTF8(reader + " {FILE}")));

    // F1 and a view's request for its chapter alike.
    for (const wxString& destination : {wxString(), wxString("\"Protocol view\"")}) {
        qvx::guitest::ModalDialogAnswerer answers;
        answers.Answer([&](wxDialog* box) {
            box->Show();
            SettleWindows();
            CaptureScreen("manual-not-installed");
            box->Hide();
            return wxID_OK;
        });
        window.Command(kCmdHelp, destination);
        ASSERT_EQ(answers.Seen().size(), 1u) << "a box says the manual is missing";
        EXPECT_EQ(answers.Seen()[0].title, "Manual not installed");
        const wxString message = answers.Seen()[0].message;
        EXPECT_NE(message.Find(wxString::FromUTF8(data + "/manual/qvx-rs232-plus-en.pdf")), wxNOT_FOUND) << message;
    }
    ProcessEvents();
    EXPECT_FALSE(window->ManualReaderOpen());
    EXPECT_FALSE(std::filesystem::exists(starts)) << "no reader for a manual that is not there";
}

TEST(MainWindow, ManyManualRequestsStartOneReaderAtATime)
{
    ServerWindow window(kLine9600);
    InstallManual(window);
    // A reader that stays open: it notes each start and its process id.
    const std::string starts = window.File("reader-starts.txt");
    const std::string pidFile = window.File("reader-pid.txt");
    const std::string reader = window.File("staying-reader.sh");
    // The start is noted before the process id, so once the id file exists the count is up to
    // date. exec puts sleep in the place of the shell under the same id, so a signal to that id
    // ends the reader itself and leaves no child running. If the test stops early, the reader is
    // gone after 60 seconds.
    std::ofstream(reader) << "#!/bin/sh\necho x >> " << starts << "\necho $$ > " << pidFile << ".part\nmv " << pidFile
                          << ".part " << pidFile << "\nexec sleep 60\n";
    chmod(reader.c_str(), 0755);
    ASSERT_TRUE(qvx::common::WriteGlobalsFile(wxString::FromUTF8(window->GlobalsFilePath()),
                                              wxString::FromUTF8(reader + " {FILE}")));
    window.Command(kCmdHelp);
    ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(pidFile); }, std::chrono::seconds(30)));
    for (int i = 0; i < 20; ++i)
        window.Command(kCmdHelp);
    EXPECT_EQ(qvx::testsupport::ReadFile(starts), "x\n") << "one reader, however many requests";
    const pid_t pid = static_cast<pid_t>(std::stol(qvx::testsupport::ReadFile(pidFile)));
    ::kill(pid, SIGTERM);
    ASSERT_TRUE(WaitUntil([&] { return !window->ManualReaderOpen(); }, std::chrono::seconds(30)));
    // Without this the wait below would be met at once by the first reader's file.
    std::filesystem::remove(pidFile);
    window.Command(kCmdHelp);
    ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(pidFile); }, std::chrono::seconds(30)));
    EXPECT_EQ(qvx::testsupport::ReadFile(starts), "x\nx\n") << "a new reader once the last one has gone";
    ::kill(static_cast<pid_t>(std::stol(qvx::testsupport::ReadFile(pidFile))), SIGTERM);
}

TEST(MainWindow, RegionsDialogNumbersBySlotRenamesCutsAndRefuses)
{
    ServerWindow window(kLine9600);
    window->AddRegion(0, 1'000'000, true);
    window->AddRegion(2'000'000, 1'500'000, true);
    window->AddRegion(3'000'000, 4'000'000, false);
    auto& info = window->Shared().Info();
    // Takes out the second region through an event sent to the frame, not through the dialog, and
    // the list is then filled again by hand. That leaves a gap: of the three slots, indices 0 and
    // 2 still hold a region.
    wxBookmarkEvent remove(wxEVT_BOOKMARK, -1);
    remove.region = 2;
    remove.action = 6;
    window->GetEventHandler()->ProcessEvent(remove);
    window->RefillRegions();
    // GNOME's correction of a dialog shown again must not apply to the first show.
    qvx::testsupport::EnvironmentGuard gnome;
    gnome.Set("XDG_CURRENT_DESKTOP", "GNOME");
    window.Command(kCmdRegions);
    BookmarksDialog* dialog = window->Regions();
    ASSERT_TRUE(dialog->IsShown());
    // Read where the window manager put it, not what the toolkit guessed
    // before the window was mapped.
    SettleWindows();
    EXPECT_GE(dialog->GetPosition().y, 0) << "the first show is not moved above the screen";
    wxBookmarks* tree = dialog->Tree();
    CaptureScreen("regions-dialog");

    wxTreeItemIdValue cookie;
    // Called for the cookie alone, which GetNextChild needs. The second entry in the tree is the
    // third region, because the removed one has no entry; its number stays 3 and does not close up
    // to 2.
    tree->GetFirstChild(tree->GetRootItem(), cookie);
    const wxTreeItemId third = tree->GetNextChild(tree->GetRootItem(), cookie);
    ASSERT_TRUE(third.IsOk());
    EXPECT_EQ(tree->GetItemText(third), "Region3");
    EXPECT_EQ(wxBookmarks::DataOf(*tree, third)->number, 3) << "numbered by slot";

    // The comment row is shown, never edited.
    wxTreeItemIdValue rowCookie;
    wxTreeItemId row = tree->GetFirstChild(third, rowCookie);
    wxTreeItemId comment;
    for (; row.IsOk(); row = tree->GetNextChild(third, rowCookie))
        if (wxBookmarks::DataOf(*tree, row)->kind == wxBookmarkItemData::CommentRow)
            comment = row;
    ASSERT_TRUE(comment.IsOk());
    wxTreeEvent beginComment(wxEVT_TREE_BEGIN_LABEL_EDIT, tree, comment);
    tree->GetEventHandler()->ProcessEvent(beginComment);
    EXPECT_FALSE(beginComment.IsAllowed());
    // The edit was refused, but an end event is sent all the same: its text must not end up as the
    // region's name.
    wxTreeEvent endComment(wxEVT_TREE_END_LABEL_EDIT, tree, comment);
    endComment.SetLabel("a comment");
    tree->GetEventHandler()->ProcessEvent(endComment);
    ProcessEvents();
    EXPECT_EQ(std::string(info.Region(2).Name()), "Region3") << "a comment is no name";

    // A long non-ASCII name is cut to what the slot holds, and the row shows it.
    std::string umlauts;
    // The letter takes two bytes in UTF-8, so the name is 600 bytes long. The first 254 bytes are
    // 127 whole letters; an odd cut would leave half a letter at the end.
    for (int i = 0; i < 300; ++i)
        umlauts += "ü";
    wxTreeEvent rename(wxEVT_TREE_END_LABEL_EDIT, tree, third);
    rename.SetLabel(wxString::FromUTF8(umlauts));
    tree->GetEventHandler()->ProcessEvent(rename);
    ProcessEvents();
    EXPECT_EQ(std::string(info.Region(2).Name()), umlauts.substr(0, 254));
    EXPECT_EQ(tree->GetItemText(third).utf8_string(), umlauts.substr(0, 254));

    // A name with a comma is refused with a message; the row shows the old name.
    qvx::guitest::ModalDialogAnswerer answers;
    answers.Answer(wxID_OK);
    wxTreeEvent comma(wxEVT_TREE_END_LABEL_EDIT, tree, third);
    comma.SetLabel("a,b");
    tree->GetEventHandler()->ProcessEvent(comma);
    ProcessEvents();
    EXPECT_EQ(answers.Seen().size(), 1u);
    EXPECT_EQ(std::string(info.Region(2).Name()), umlauts.substr(0, 254));
    // The tree may have been filled again by now, so the item is looked up afresh from the root
    // instead of using `third`.
    cookie = {};
    tree->GetFirstChild(tree->GetRootItem(), cookie);
    EXPECT_EQ(tree->GetItemText(tree->GetNextChild(tree->GetRootItem(), cookie)).utf8_string(), umlauts.substr(0, 254));

    // The visible row switches (the tree was filled again).
    wxTreeItemIdValue c1, c2;
    // The first row of the first region is its visible row. Activating it, as a double click or
    // Enter does, turns the flag in slot 0 off and the text to 0.
    const wxTreeItemId visible = tree->GetFirstChild(tree->GetFirstChild(tree->GetRootItem(), c1), c2);
    wxTreeEvent activate(wxEVT_TREE_ITEM_ACTIVATED, tree, visible);
    tree->GetEventHandler()->ProcessEvent(activate);
    ProcessEvents();
    EXPECT_EQ(tree->GetItemText(visible), "Visible: 0");
    EXPECT_FALSE(info.Region(0).IsVisible());
    EXPECT_TRUE(dialog->IsModified());

    // Close hides; the first position is remembered only after a hide.
    wxCommandEvent close(wxEVT_BUTTON, wxID_CLOSE);
    dialog->GetEventHandler()->ProcessEvent(close);
    EXPECT_FALSE(dialog->IsShown());

    // Escape, typed with the keys in the tree, closes it too, as it closes any dialog.
    window.Command(kCmdRegions);
    ASSERT_TRUE(dialog->IsShown());
    SettleWindows();
    dialog->Raise();
    tree->SetFocus();
    // The simulator types a real key into whichever window has the focus, so the focus must have
    // reached the tree first. The key comes back through the display, not at once, hence the wait
    // for the dialog to hide.
    ASSERT_TRUE(WaitUntil([&] { return wxWindow::FindFocus() == tree; }));
    wxUIActionSimulator keys;
    keys.Char(WXK_ESCAPE);
    EXPECT_TRUE(WaitUntil([&] { return !dialog->IsShown(); })) << "Escape leaves the regions dialog open";
}

TEST(MainWindow, AboutBoxShowsTheRunningServer)
{
    ServerWindow window(kLine9600);
    qvx::guitest::ModalDialogAnswerer answers;
    answers.Answer([&](wxDialog* d) {
        auto* about = dynamic_cast<AboutDialog*>(d);
        EXPECT_NE(about, nullptr);
        // ASSERT_NE returns without a value and so cannot be used in this lambda, which returns an
        // id; the plain check keeps a null pointer from being used.
        if (about == nullptr)
            return wxID_CANCEL;
        about->Show();
        SettleWindows();
        CaptureScreen("about-box");
        EXPECT_EQ(about->ValueText(10007), "USB");
        EXPECT_EQ(about->ValueText(10003), "QVX00031");
        EXPECT_EQ(about->ValueText(10002), "QVX-RS232-PLUS");
        EXPECT_TRUE(about->ValueText(10005).EndsWith(wxString::Format(" (%dbit)", int(sizeof(void*) * 8))));
        EXPECT_EQ(about->ValueText(10013), "1048576");
        EXPECT_EQ(about->ValueText(10016), wxString::Format("%d", int(getpid())));
        // Checked first, because a box showing port 0 for a server that does not listen would
        // match the next line.
        EXPECT_NE(window->ControlPort(), 0) << "the control server listens";
        EXPECT_EQ(about->ValueText(10015), wxString::Format("%d", window->ControlPort()));
        // It fits the display and shows its legal notice whole.
        qvx::server::testing::ExpectWholeAboutBox(*about);
        about->Hide();
        return wxID_CANCEL;
    });
    window.Command(kCmdAbout);
    EXPECT_EQ(answers.Seen().size(), 1u);
}

TEST(MainWindow, OnlyTheSerialNumberButtonCopiesEscapeAndTheCloseBoxDoNot)
{
    ServerWindow window(kLine9600);
    // Gives an empty text if the clipboard cannot be opened or holds no text, which equals none of
    // the expected values, so such a failure shows. Each Open that succeeds is paired with a
    // Close.
    auto clipboardText = [] {
        wxString text;
        if (wxTheClipboard->Open()) {
            wxTextDataObject data;
            if (wxTheClipboard->GetData(data))
                text = data.GetText();
            wxTheClipboard->Close();
        }
        return text;
    };
    if (wxTheClipboard->Open()) {
        wxTheClipboard->SetData(new wxTextDataObject("before"));
        wxTheClipboard->Close();
    }
    struct Case {
        const char* how;
        wxString clipboard;
    };
    // The button has to come last: it replaces "before", which the first two cases expect to find
    // untouched.
    for (const Case& c : {Case{"escape", "before"}, Case{"close box", "before"}, Case{"button", "00101200031"}}) {
        window->CallAfter([&] {
            wxDialog* dialog = nullptr;
            // Searched for by its title among the shown dialogs, as the main window is in the same
            // list. This runs inside the dialog's modal loop, started by the command after the
            // lambda.
            for (wxWindow* w : wxTopLevelWindows) {
                auto* candidate = dynamic_cast<wxDialog*>(w);
                if (candidate != nullptr && candidate->IsShown() && candidate->GetTitle() == "Serial number")
                    dialog = candidate;
            }
            ASSERT_NE(dialog, nullptr);
            SettleWindows();
            if (std::string(c.how) == "button")
                CaptureScreen("serial-number");
            if (std::string(c.how) == "escape") {
                // What the toolkit sends first for Escape in a dialog.
                wxKeyEvent escape(wxEVT_CHAR_HOOK);
                escape.m_keyCode = WXK_ESCAPE;
                escape.SetEventObject(dialog);
                dialog->GetEventHandler()->ProcessEvent(escape);
            } else if (std::string(c.how) == "close box") {
                dialog->Close();
            } else {
                auto* button = dynamic_cast<wxButton*>(dialog->FindWindow(wxID_OK));
                wxCommandEvent press(wxEVT_BUTTON, wxID_OK);
                press.SetEventObject(button);
                button->GetEventHandler()->ProcessEvent(press);
            }
        });
        window.Command(kCmdSerialNumber);
        EXPECT_EQ(clipboardText(), c.clipboard) << c.how;
    }
}

TEST(MainWindow, OneConsoleSendsEachLineAndCloseRemovesIt)
{
    ServerWindow window(kLine9600, 1);
    window.Command(kCmdConsole);
    ConsoleDialog* console = window->Console();
    ASSERT_NE(console, nullptr);
    window.Command(kCmdConsole);
    EXPECT_EQ(window->Console(), console) << "a second command opens no second console";
    SettleWindows();
    // Two lines with the caret inside the first: Enter has to send all of that line, not just the
    // part up to or after the caret, and nothing of the second. The last command in the log is
    // therefore 0123k and not 0234k.
    console->Text()->SetValue("0123k\n0234k");
    console->Text()->SetInsertionPoint(2); // inside the first line
    qvx::guitest::PressKey(console->Text(), WXK_RETURN, '\r');
    ProcessEvents();
    CaptureScreen("debug-console");
    const auto log = window.Commands();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), "0123k") << "the whole line of the caret";
    wxCommandEvent close(wxEVT_BUTTON, wxID_CANCEL);
    console->GetEventHandler()->ProcessEvent(close);
    // The close is finished in the event loop, after which the window gives null for its console;
    // treat `console` as gone from here on. The empty text checked at the end shows that the next
    // console does not carry over the old lines.
    ProcessEvents();
    EXPECT_EQ(window->Console(), nullptr);
    window.Command(kCmdConsole);
    ASSERT_NE(window->Console(), nullptr);
    EXPECT_EQ(window->Console()->Text()->GetValue(), "");
}
