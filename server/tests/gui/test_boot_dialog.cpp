// The boot dialog in this process, on the simulated analyzers: what it lists,
// what a pick selects, how a failed transfer is told.
#include "device/AnalyzerFinder.h"
#include "device/sim/Simulator.h"
#include "libqvxcommon/testing/GuiTest.h"
#include "libqvxcommon/testing/ScreenCapture.h"
#include "libqvxcommon/testing/TempFolder.h"
#include "server/dialogs/qvxProgressDialog.h"
#include "server/dialogs/wxBootDialog.h"
#include "server/dialogs/wxPortSelector.h"
#include "server/dialogs/wxVetoDialog.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/dcclient.h>
#include <wx/gauge.h>
#include <wx/stattext.h>

#include <set>

using namespace qvx::server;
using qvx::device::AnalyzerFinder;

namespace {

// Holds one simulated bus for the length of a test. The scenario is installed and removed through
// free functions, so the destructor is what ends it. Each test declares the Bus before its finder
// and dialog: locals go in reverse order, so both are gone when the scenario is removed.
struct Bus {
    explicit Bus(const std::string& scenario)
    {
        std::string error;
        bus = qvx::device::sim::InstallScenario(scenario, &error);
        EXPECT_TRUE(bus) << error;
    }
    ~Bus() { qvx::device::sim::RemoveScenario(); }
    std::shared_ptr<qvx::device::sim::SimulatedBus> bus;
};

// Runs the dialog modally; `drive` acts as the user once it shows.
int RunDialog(wxBootDialog& dialog, const std::function<void()>& drive)
{
    // Queued before ShowModal, this runs from the dialog's own event loop, when the dialog is up.
    // ShowModal comes back after the dialog ends, so `drive` must bring that about unless the
    // dialog ends by itself, and what the lambda captures by reference is still alive when it
    // runs.
    dialog.CallAfter([&] {
        qvx::guitest::SettleWindows();
        drive();
    });
    return dialog.ShowModal();
}

TEST(BootDialog, TheHeadingCannotBePickedAndASecondAnalyzerWithFirmwareEndsAtOnce)
{
    Bus bus("device \"QVX-RS232\" QVX00021 loaded\ndevice \"QVX-RS485\" QVX00022 loaded\n");
    AnalyzerFinder finder(nullptr, 0, 0, true);
    ASSERT_EQ(finder.Search(""), 2);
    wxBootDialog dialog(&finder, false);
    wxPortSelector* selector = dialog.Selector();
    const int result = RunDialog(dialog, [&] {
        qvx::guitest::CaptureScreen("boot-dialog-two-analyzers");
        // Entry 0 is the heading, so the two analyzers are entries 1 and 2, in the order of the
        // scenario.
        EXPECT_EQ(selector->GetString(1), "QVX-RS232 S/N:QVX00021");
        EXPECT_EQ(selector->MenuEntries(), (std::vector<std::size_t>{1, 2})) << "the heading is not offered";
        // A known selection first: if the pick of entry 0 or the Up key moved it, the check for 1
        // below would see it.
        selector->SetSelection(1);
        selector->Pick(0); // neither a stray pick nor a key reaches the heading
        qvx::guitest::PressKey(selector, WXK_UP);
        qvx::guitest::ProcessEvents();
        EXPECT_EQ(selector->GetSelection(), 1);
        selector->Pick(2);
    });
    EXPECT_EQ(result, wxID_EXIT);
    EXPECT_EQ(finder.SelectedDevice().serialNumber, "QVX00022");
    EXPECT_FALSE(dialog.IsTransferring());
}

TEST(BootDialog, AnOfflinePickNeedsNoTransferAndPickingTheSelectedEntryAgainDoesNothing)
{
    Bus bus("device \"FT232R USB UART\" A1B2C3D4\n"); // an FTDI device, but no analyzer
    AnalyzerFinder finder(nullptr, 0, 0, true);
    // The foreign device is not counted here, while the failed transfer test finds the same device
    // by its serial number and gets 1.
    ASSERT_EQ(finder.Search(""), 0);
    wxBootDialog dialog(&finder, false);
    int choiceEvents = 0;
    // Counts the choices on their way through the dialog. Skip passes the event on to the handlers
    // after this one; without it this handler would swallow the pick.
    dialog.Bind(wxEVT_CHOICE, [&](wxCommandEvent& e) {
        ++choiceEvents;
        e.Skip();
    });
    const int result = RunDialog(dialog, [&] {
        EXPECT_EQ(dialog.Selector()->GetString(0), "No analyzer found, choose type for offline mode");
        qvx::guitest::CaptureScreen("boot-dialog-offline");
        dialog.Selector()->Pick(0);
        qvx::guitest::ProcessEvents();
        EXPECT_EQ(choiceEvents, 0) << "the selected heading, picked again";
        // Entry 0 is the heading and the four offline models follow as 1 to 4, so entry 4 is the
        // last model, the QVX-RS485-PLUS checked below.
        dialog.Selector()->Pick(4);
    });
    EXPECT_EQ(result, wxID_EXIT);
    EXPECT_EQ(choiceEvents, 1);
    EXPECT_EQ(finder.SelectedDevice().description, "QVX-RS485-PLUS");
    EXPECT_EQ(finder.SelectedDevice().serialNumber, "QVX00000");
}

TEST(BootDialog, OneAnalyzerWithoutFirmwareLoadsItUnderTheGaugeAndEnds)
{
    Bus bus("device \"QVX-RS232-PLUS\" QVX00023 empty\n");
    AnalyzerFinder finder(nullptr, 0, 0, true);
    ASSERT_EQ(finder.Search(""), 1);
    wxBootDialog dialog(&finder, false);
    EXPECT_TRUE(dialog.IsTransferring()) << "no click needed";
    // The gauge as each idle event leaves it: the image goes one block per
    // idle event, so the toolkit paints the gauge between blocks.
    const wxGauge* gauge = dialog.Gauge();
    std::set<int> shown;
    // Collects the distinct values strictly between 0 and 100, so a gauge that jumped from empty
    // to full in one go would leave the set empty. Skip lets the event go on to the handlers after
    // this one.
    dialog.Bind(wxEVT_IDLE, [&](wxIdleEvent& e) {
        e.Skip();
        if (gauge->GetValue() > 0 && gauge->GetValue() < 100)
            shown.insert(gauge->GetValue());
    });
    const int result = RunDialog(dialog, [] {});
    EXPECT_EQ(result, wxID_EXIT);
    EXPECT_TRUE(bus.bus->Device(0).FirmwareLoaded());
    EXPECT_GE(shown.size(), 10u) << "the plus image is about 84 blocks";
}

TEST(BootDialog, AFailedTransferSaysWhyAndOffersRetryAndOffline)
{
    Bus bus("device \"FT232R USB UART\" A1B2C3D4\n");
    AnalyzerFinder finder(nullptr, 0, 0, true);
    ASSERT_EQ(finder.Search("A1B2C3D4"), 1);
    wxBootDialog dialog(&finder, false);
    const int result = RunDialog(dialog, [&] {
        ASSERT_TRUE(qvx::guitest::WaitUntil([&] { return !dialog.IsTransferring(); }));
        qvx::guitest::SettleWindows();
        qvx::guitest::CaptureScreen("boot-dialog-transfer-failed");
        EXPECT_NE(dialog.StatusText().Find("no QVX analyzer"), wxNOT_FOUND) << dialog.StatusText();
        EXPECT_EQ(dialog.Choices().analyzers, 1u);
        EXPECT_EQ(dialog.Selector()->GetCount(), 6u) << "the device again, and the four offline models";
        // The list now has the device between the heading and the models: 0 heading, 1 device, 2
        // to 5 models. Entry 4 is therefore the third model, not the fourth as in the offline
        // test.
        dialog.Selector()->Pick(4);
    });
    EXPECT_EQ(result, wxID_EXIT);
    EXPECT_EQ(finder.SelectedDevice().description, "QVX-RS232-PLUS");
    EXPECT_FALSE(bus.bus->Device(0).IsOpen()) << "the foreign device never saw an image";
}

TEST(BootDialog, AnAnalyzerThatCannotBeOpenedIsSaidSoAndAnOfflineModelCanBeChosen)
{
    Bus bus("device \"QVX-RS232-PLUS\" QVX00024 loaded open-fail\n");
    AnalyzerFinder finder(nullptr, 0, 0, true);
    ASSERT_EQ(finder.Search(""), 1);
    EXPECT_FALSE(finder.CheckFirmwareState()) << "its firmware cannot be asked for";
    wxBootDialog dialog(&finder, false);
    const int result = RunDialog(dialog, [&] {
        ASSERT_TRUE(qvx::guitest::WaitUntil([&] { return !dialog.IsTransferring(); }));
        qvx::guitest::SettleWindows();
        qvx::guitest::CaptureScreen("boot-dialog-open-failed");
        EXPECT_NE(dialog.StatusText().Find("cannot be opened"), wxNOT_FOUND) << dialog.StatusText();
        EXPECT_EQ(dialog.Selector()->GetCount(), 6u) << "the analyzer again, and the four offline models";
        dialog.Selector()->Pick(4);
    });
    EXPECT_EQ(result, wxID_EXIT);
    EXPECT_EQ(finder.SelectedDevice().description, "QVX-RS232-PLUS");
    EXPECT_NE(finder.SelectedDevice().serialNumber, "QVX00024") << "an offline model, not the analyzer";
    EXPECT_EQ(bus.bus->Device(0).FirmwareBytesReceived(), 0u);
}

TEST(SmallDialogs, TheProgressWindowKeepsItsGaugeForValuesOutOfRangeAndStaysUntilItsOwnerEndsIt)
{
    auto* progress = new qvxProgressDialog("Save recorded data", "Data storage in progress...", 100);
    qvx::guitest::SettleWindows();
    EXPECT_TRUE(progress->Update(40));
    // Both values lie outside 0 to 100: the gauge stays at 40, yet Update returns true, since its
    // result tells whether the user has aborted and not whether the value was taken.
    EXPECT_TRUE(progress->Update(-1));
    EXPECT_TRUE(progress->Update(101));
    EXPECT_EQ(progress->Value(), 40);
    qvx::guitest::CaptureScreen("progress-dialog");
    wxCommandEvent abort(wxEVT_BUTTON, wxID_CANCEL);
    // Cancel neither closes nor deletes the window. It shows up as false from the next Update, and
    // the owner then has to call Destroy, whose deletion the following ProcessEvents lets happen.
    progress->GetEventHandler()->ProcessEvent(abort);
    EXPECT_FALSE(progress->Update(50));
    EXPECT_TRUE(progress->IsShown()) << "the owner ends it";
    progress->Destroy();
    qvx::guitest::ProcessEvents();
}

TEST(SmallDialogs, TheViewDefaultsCountdownAcceptsByItselfAndTheVetoDialogAnswersWithItsButtons)
{
    ViewDefaultDialog defaults(nullptr, wxID_ANY, "Set view settings as default", true);
    // No answer is queued here, so ShowModal can come back only through the countdown.
    EXPECT_EQ(defaults.ShowModal(), wxID_OK) << "untouched, it accepts after its countdown";

    for (const int button : {wxID_YES, wxID_NO, wxID_CANCEL}) {
        wxVetoDialog veto(nullptr, wxID_ANY, "You have unsaved data!");
        veto.CallAfter([&] {
            qvx::guitest::SettleWindows();
            if (button == wxID_YES)
                qvx::guitest::CaptureScreen("unsaved-data-dialog");
            auto* target = wxDynamicCast(veto.FindWindow(button), wxButton);
            ASSERT_TRUE(target);
            wxCommandEvent click(wxEVT_BUTTON, button);
            click.SetEventObject(target);
            // The event goes to the button itself and, as a command event, travels up to the
            // dialog, the way a real click does.
            target->GetEventHandler()->ProcessEvent(click);
        });
        EXPECT_EQ(veto.ShowModal(), button);
    }
}

} // namespace
