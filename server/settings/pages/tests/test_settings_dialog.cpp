// The settings dialog as a whole, run for real under Xvfb: how it ends
// (Close, Escape, the title-bar box, Autodetect), the page it reopens on, the
// enabling while recording or as a slave, help, and that every page has
// stored when RunSettingsDialog returns.
#include "SettingsDialogDriver.h"

#include "server/settings/pages/ConnectionPage.h"
#include "server/settings/pages/DialogState.h"
#include "server/settings/pages/GeneralPage.h"
#include "server/settings/pages/SignalsPage.h"

#include <gtest/gtest.h>
#include <wx/choicebk.h>
#include <wx/toolbook.h>

using namespace qvx::app;
using namespace qvx::app::settings;
using namespace qvx::app::settings::testing;
using namespace qvx::guitest;

// Runs the same two edits through three endings. The bit rate tells whether the Transmission page
// stored, the save box whether the General page did, so one run shows both storing rules side by
// side.
TEST_F(SettingsDialogTest, EscapeAndTheCloseBoxCancelWhileCloseStoresEveryPage)
{
    struct Case {
        const char* how;
        std::function<void(SettingsDialog&)> end;
        int result;
        bool transmissionStored;
    };
    const Case cases[] = {
        {"Close", PressClose, wxID_OK, true},
        {"Escape", PressEscape, wxID_CANCEL, false},
        {"the title-bar box", PressCloseBox, wxID_CANCEL, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        // A new record for each case, so that a value stored by the Close case cannot make the
        // Escape case look as if it had stored.
        AnalyzerSettings settings = Record(3);
        const int result = RunDialog(main, settings, {}, [&](SettingsDialog& dialog) {
            // A page that stores on Close only, and one that stores when destroyed.
            Find<wxSpinCtrl>(dialog, SettingsPageKind::Transmission, ConnectionPage::IdUartBitRate)->SetValue(4800);
            Tick(Find<wxCheckBox>(dialog, SettingsPageKind::General, GeneralPage::IdSaveSettings), false);
            c.end(dialog);
        });
        EXPECT_EQ(result, c.result);
        // Compares two truths: after Close the rate must be 4800, and after the other two endings
        // it must be anything but 4800.
        EXPECT_EQ(settings.GetUart().bitrate == 4800, c.transmissionStored);
        EXPECT_FALSE(settings.SaveSettings()) << "the General page stores however the dialog ends";
    }
}

// Autodetect ends the dialog with a command id as its result instead of wxID_OK or wxID_CANCEL.
// The caller can tell from it that a scan is wanted, and the Transmission page must have stored
// before that.
TEST_F(SettingsDialogTest, AutodetectKeepsTheTransmissionEditsAndAsksForAScan)
{
    AnalyzerSettings settings = Record(3);
    const int result = RunDialog(main, settings, {}, [&](SettingsDialog& dialog) {
        auto* book = Find<wxChoicebook>(dialog, SettingsPageKind::Transmission, ConnectionPage::IdTransmissionBook);
        // SetSelection on a book sends the page-changed event, unlike ChangeSelection, so the page
        // reacts as it does to a user's choice.
        book->SetSelection(AnalyzerSettings::TransmissionSsi);
        Find<wxSpinCtrl>(dialog, SettingsPageKind::Transmission, ConnectionPage::IdSsiBits)->SetValue(13);
        Screenshot("settings-autodetect-ssi");
        // The button is looked up inside panel 1, the SSI panel, so that the press comes from the
        // panel on show and not from another one that uses the same identifier.
        Press(book->GetPage(1)->FindWindow(ConnectionPage::IdAutodetect));
    });
    EXPECT_EQ(result, CommandProtocolScan);
    EXPECT_EQ(settings.Transmission(), AnalyzerSettings::TransmissionSsi);
    EXPECT_EQ(settings.GetSsi().bits, 13) << "edits made before Autodetect are kept";
}

// Four openings in a row share the remembered page, so their order matters: each expectation
// depends on how the opening before it ended. The expected indexes are 0, 3, 3 and 0, where 3 is
// the Record page.
TEST_F(SettingsDialogTest, ReopensOnThePageOfTheLastClose)
{
    AnalyzerSettings settings = Record(1);
    auto openOn = [&](std::function<void(SettingsDialog&)> steps) {
        // Stays -1 if the steps never ran, which matches no page index and so fails the comparison
        // as well.
        int opened = -1;
        RunDialog(main, settings, {}, [&](SettingsDialog& dialog) {
            // Read before the steps run, because they may turn to another page themselves.
            opened = dialog.Book()->GetSelection();
            steps(dialog);
        });
        return opened;
    };
    EXPECT_EQ(openOn([](SettingsDialog& d) {
                  ShowPage(d, SettingsPageKind::Record);
                  PressClose(d);
              }),
              0)
        << "the first time on Transmission";
    EXPECT_EQ(openOn([](SettingsDialog& d) {
                  ShowPage(d, SettingsPageKind::General);
                  PressEscape(d);
              }),
              3)
        << "on Record, remembered by Close";
    EXPECT_EQ(openOn(PressClose), 3) << "Escape remembers nothing";
    ResetSettingsDialogState();
    EXPECT_EQ(openOn(PressClose), 0) << "a reset starts over";
}

// The pages are usable only when the recording is stopped and the link is not a slave. A paused
// recording counts as running, even for a master.
TEST_F(SettingsDialogTest, PagesAreDisabledWhileRecordingOrAsSlave)
{
    struct Case {
        const char* what;
        int recordState, linkState;
        bool enabled;
    };
    const Case cases[] = {
        {"stopped", RecordStopped, LinkAutonomous, true},
        {"stopped master", RecordStopped, LinkMaster, true},
        {"recording", RecordRecording, LinkAutonomous, false},
        {"paused", RecordPaused, LinkMaster, false},
        {"slave", RecordStopped, LinkSlave, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AnalyzerSettings settings = Record(3);
        // Scheme 0 is the one with custom names. Under another scheme the name fields are disabled
        // for a reason of their own, and the check on them below would fail in each case.
        settings.SetNamingScheme(0);
        SettingsDialogContext context;
        context.recordState = c.recordState;
        context.linkState = c.linkState;
        RunDialog(main, settings, context, [&](SettingsDialog& dialog) {
            // General is the last page, so the loop stops before it and it gets its own check. The
            // index is taken from the page count and not written as a number.
            const std::size_t last = dialog.Book()->GetPageCount() - 1;
            for (std::size_t i = 0; i < last; ++i) {
                if (i != 2) { // the Signals page keeps its own state; see below
                    EXPECT_EQ(dialog.Book()->GetPage(i)->IsEnabled(), c.enabled) << i;
                }
            }
            EXPECT_TRUE(dialog.Book()->GetPage(last)->IsEnabled()) << "General can always be used";
            // Offset 9 is the tenth record box. It must follow the recording and link state even
            // though its page as a whole is left out of the loop above.
            auto* recordB = Find<wxCheckBox>(dialog, SettingsPageKind::Signals, SignalsPage::IdFirstRecord + 9);
            EXPECT_EQ(recordB->IsEnabled(), c.enabled);
            // IsThisEnabled reads the control's own flag and leaves its parents out of account, so
            // this checks what the Signals page set on the field itself.
            EXPECT_TRUE(Find<wxWindow>(dialog, SettingsPageKind::Signals, SignalsPage::IdFirstName)->IsThisEnabled())
                << "names can be edited while recording";
            if (!c.enabled && c.recordState == RecordRecording) {
                ShowPage(dialog, SettingsPageKind::Signals);
                Screenshot("settings-recording-signals-disabled");
            }
            PressEscape(dialog);
        });
    }
}

// Walks one open dialog through link changes, with the recording state changing behind its back.
// What counts is the recording state at the moment the notification arrives, not the one known
// when the dialog opened.
TEST_F(SettingsDialogTest, ALinkChangeEnablesThePagesOnlyWhenNoRecordingRuns)
{
    // A slave under SSI: a recording may start on the master's command while the dialog is open.
    AnalyzerSettings settings = Record(3);
    settings.SetTransmission(AnalyzerSettings::TransmissionSsi);
    int recordState = RecordStopped;
    SettingsDialogContext context;
    context.linkState = LinkSlave;
    // The lambda captures the variable by reference, so an assignment in the steps below is what
    // the dialog gets the next time it asks.
    context.recordStateSource = [&] { return recordState; };
    // Sends the dialog the notification for a changed link, with the new link state in the event's
    // integer.
    auto linkChange = [](SettingsDialog& dialog, int link) {
        wxCommandEvent event(wxEVT_SETTINGS_NOTIFY, SettingsNotifyLinkState);
        event.SetInt(link);
        dialog.GetEventHandler()->ProcessEvent(event);
    };
    RunDialog(main, settings, context, [&](SettingsDialog& dialog) {
        wxWindow* transmission = dialog.Page(SettingsPageKind::Transmission);
        // The offset counts from zero: 4 is the box of signal 5 and 6 the box of signal 7, the two
        // that SSI needs. The box at offset 0 stands for a signal that SSI leaves free.
        auto* frame = Find<wxCheckBox>(dialog, SettingsPageKind::Signals, SignalsPage::IdFirstRecord + 4);
        auto* bits = Find<wxCheckBox>(dialog, SettingsPageKind::Signals, SignalsPage::IdFirstRecord + 6);
        auto* line1 = Find<wxCheckBox>(dialog, SettingsPageKind::Signals, SignalsPage::IdFirstRecord);
        EXPECT_FALSE(transmission->IsEnabled());

        // The state has to change before the notification is sent, since the dialog reads it while
        // handling the event. An autonomous link alone would enable the pages.
        recordState = RecordRecording;
        linkChange(dialog, LinkAutonomous);
        EXPECT_FALSE(transmission->IsEnabled()) << "the recording that started keeps the pages disabled";
        EXPECT_FALSE(line1->IsEnabled());

        recordState = RecordStopped;
        linkChange(dialog, LinkMaster);
        EXPECT_TRUE(transmission->IsEnabled());
        EXPECT_TRUE(line1->IsEnabled());
        EXPECT_TRUE(frame->GetValue() && bits->GetValue()) << "signals 5 and 7 stay ticked under SSI";
        EXPECT_FALSE(frame->IsEnabled() || bits->IsEnabled()) << "and cannot be unticked";

        linkChange(dialog, LinkSlave);
        EXPECT_FALSE(transmission->IsEnabled());
        // Other ids are not the dialog's.
        wxCommandEvent other(wxEVT_SETTINGS_NOTIFY, SettingsNotifySignals);
        other.SetInt(LinkAutonomous);
        dialog.GetEventHandler()->ProcessEvent(other);
        EXPECT_FALSE(transmission->IsEnabled());
        PressEscape(dialog);
    });
}

// Each Help press turns into a menu command to the main window with the topic as its string. The
// topics are collected in order, so a wrong page or an extra command shows in the list.
TEST_F(SettingsDialogTest, HelpOpensThePagesTopicInTheManual)
{
    std::vector<wxString> topics;
    main.Get()->Bind(
        wxEVT_MENU, [&](wxCommandEvent& e) { topics.push_back(e.GetString()); }, SettingsDialog::CommandShowManual);
    AnalyzerSettings settings = Record(3);
    SettingsDialogContext context;
    // Adds the Tuning page, which the test needs as a page without a topic.
    context.showTuning = true;
    RunDialog(main, settings, context, [&](SettingsDialog& dialog) {
        ShowPage(dialog, SettingsPageKind::Wiring);
        Press(dialog.FindWindow(SettingsDialog::IdHelp));
        ShowPage(dialog, SettingsPageKind::Tuning);
        Press(dialog.FindWindow(SettingsDialog::IdHelp));
        ShowPage(dialog, SettingsPageKind::General);
        // F1 is the Help button's accelerator.
        SendCommand(&dialog, wxEVT_MENU, SettingsDialog::IdHelp);
        PressEscape(dialog);
    });
    // Three requests give two topics: the one made on Tuning must send nothing, not even an empty
    // string. The quotation marks are part of the topic text.
    EXPECT_EQ(topics, (std::vector<wxString>{"\"Control Program - Bus wiring\"", "\"Control Program - General\""}))
        << "the Tuning page has no topic";
}

// Uses Escape, the ending where a page that stores on Close would keep nothing, so the values
// below can only come from pages that store otherwise.
TEST_F(SettingsDialogTest, EveryPageHasStoredWhenTheDialogReturns)
{
    // The main window configures the analyzer and publishes right after the
    // dialog returns: the pages that store when destroyed must have stored by then.
    AnalyzerSettings settings = Record(3);
    const int result = RunDialog(main, settings, {}, [&](SettingsDialog& dialog) {
        Pick(Find<wxRadioButton>(dialog, SettingsPageKind::Record, 10004)); // middle device
        Tick(Find<wxCheckBox>(dialog, SettingsPageKind::Wiring, 10014), true); // termination CH1
        PressEscape(dialog);
    });
    EXPECT_EQ(result, wxID_CANCEL);
    EXPECT_FALSE(settings.EndDevice());
    // Terminations are a bit mask with one bit for each box; the first box alone gives 1.
    EXPECT_EQ(settings.Termination(), 1);
}
