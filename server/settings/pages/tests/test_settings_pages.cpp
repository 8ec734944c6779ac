// Each page of the settings dialog run for real under Xvfb: it fills from the
// live record, the user changes it, it stores, and the record reads back what
// was edited; stored values that came from a document unchecked; and the
// notifications and commands each page sends the main window.
#include "SettingsDialogDriver.h"

#include "libqvxcommon/gui/StandardPaths.h"
#include "libqvxcommon/gui/kvwTextEntry.h"
#include "libqvxcommon/testing/TempFolder.h"
#include "server/settings/pages/AutoSavePage.h"
#include "server/settings/pages/BusWirePage.h"
#include "server/settings/pages/ConnectionPage.h"
#include "server/settings/pages/DialogState.h"
#include "server/settings/pages/GeneralPage.h"
#include "server/settings/pages/RecordDateTime.h"
#include "server/settings/pages/RecordPage.h"
#include "server/settings/pages/SignalsPage.h"

#include <gtest/gtest.h>
#include <wx/choicebk.h>
#include <wx/datectrl.h>
#include <wx/filepicker.h>
#include <wx/menu.h>
#include <wx/notebook.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

using namespace qvx::app;
using namespace qvx::app::settings;
using namespace qvx::app::settings::testing;
using namespace qvx::guitest;

namespace {

// The driver's fixture, under the name of these tests.
using SettingsPageTest = SettingsDialogTest;

constexpr auto kTransmission = SettingsPageKind::Transmission;
constexpr auto kWiring = SettingsPageKind::Wiring;
constexpr auto kSignals = SettingsPageKind::Signals;
constexpr auto kRecord = SettingsPageKind::Record;

// Reads the labels of `count` controls with consecutive identifiers. A missing control leaves a
// marker in its place, so the later texts keep their index and the failure message shows which one
// is absent.
std::vector<std::string> Texts(SettingsDialog& dialog, SettingsPageKind kind, int firstId, int count)
{
    std::vector<std::string> texts;
    for (int id = firstId; id < firstId + count; ++id) {
        wxWindow* window = dialog.Page(kind)->FindWindow(id);
        texts.push_back(window ? window->GetLabel().ToStdString() : "<missing>");
    }
    return texts;
}

// The eight name fields in signal order, so that signal n is at index n - 1. It reads the values
// on show, which are the custom names only under scheme 0.
std::vector<std::string> Names(SettingsDialog& dialog)
{
    std::vector<std::string> names;
    for (int n = 0; n < 8; ++n)
        names.push_back(Find<wxTextCtrl>(dialog, kSignals, SignalsPage::IdFirstName + n)->GetValue().ToStdString());
    return names;
}

} // namespace

// Gives each kind of transmission values of its own, edits some and leaves others. After Close the
// edited ones must be new and the untouched ones, such as 30 SSI bits, must have gone through the
// page unchanged.
TEST_F(SettingsPageTest, TransmissionFillsChangesAndStores)
{
    AnalyzerSettings settings = Record(3);
    UartParameters uart{19200, 7, 2, true, false};
    settings.SetParameters(AnalyzerSettings::TransmissionUart, &uart);
    // Starts from the stored parameters and changes two fields, so the rest keep valid values when
    // the whole structure is written back.
    SsiParameters ssi = settings.GetSsi();
    ssi.bits = 30;
    ssi.bitrate = 250000;
    settings.SetParameters(AnalyzerSettings::TransmissionSsi, &ssi);
    ManchesterParameters manchester = settings.GetManchester();
    manchester.type = 1;
    manchester.bitrate = 3000000;
    settings.SetParameters(AnalyzerSettings::TransmissionManchester, &manchester);
    settings.SetMeterSource(2);
    settings.SetLogicMode(1);

    RunDialog(main, settings, {}, [&](SettingsDialog& d) {
        auto* rate = Find<wxSpinCtrl>(d, kTransmission, ConnectionPage::IdUartBitRate);
        auto* bits = Find<wxChoice>(d, kTransmission, ConnectionPage::IdDataBits);
        auto* parity = Find<wxChoice>(d, kTransmission, ConnectionPage::IdParity);
        EXPECT_EQ(rate->GetValue(), 19200);
        // The upper limit depends on the model and the kind: 20000000 here for UART and 4000000
        // for Manchester, while the models without PLUS for RS-485 stop at 1000000.
        EXPECT_EQ(rate->GetMax(), 20000000);
        EXPECT_EQ(bits->GetStringSelection(), "7");
        EXPECT_EQ(parity->GetSelection(), 2);
        EXPECT_TRUE(Find<wxCheckBox>(d, kTransmission, ConnectionPage::IdInvert)->GetValue());
        EXPECT_EQ(Find<wxSpinCtrl>(d, kTransmission, ConnectionPage::IdSsiBits)->GetValue(), 30);
        EXPECT_EQ(Find<wxChoice>(d, kTransmission, ConnectionPage::IdManchesterType)->GetSelection(), 1);
        EXPECT_EQ(Find<wxSpinCtrl>(d, kTransmission, ConnectionPage::IdManchesterBitRate)->GetMax(), 4000000);
        EXPECT_EQ(Find<wxChoice>(d, kTransmission, ConnectionPage::IdMeterSource)->GetSelection(), 2);
        EXPECT_TRUE(Find<wxRadioButton>(d, kTransmission, ConnectionPage::IdLogicLevel)->GetValue());

        // "9" data bits forces no parity and disables it; "8" enables it again.
        Choose(bits, 0);
        EXPECT_EQ(parity->GetSelection(), 0);
        EXPECT_FALSE(parity->IsEnabled());
        // The list runs downwards from 9, so the stored number is 9 minus the selection: entry 1
        // is 8 data bits, and entry 2 is the 7 that the page opened with.
        Choose(bits, 1);
        EXPECT_TRUE(parity->IsEnabled());
        // Has to come after the change to 8 data bits, since choosing 9 sets the parity back to 0.
        Choose(parity, 1);

        // A standard rate from the menu, as the button pops it up.
        auto* page = dynamic_cast<ConnectionPage*>(d.Page(kTransmission));
        const auto menu = page->BuildStandardRateMenu();
        EXPECT_EQ(menu->GetMenuItemCount(), 23u) << "RS-485 PLUS under UART offers every rate";
        const int base = DialogState().standardRateBase;
        // A menu entry's identifier is the base plus its position, counted from zero, so base + 11
        // is the twelfth entry, 115200. The command goes straight to the page, as a pop-up menu
        // would wait for a user.
        SendCommand(page, wxEVT_MENU, base + 11);
        EXPECT_EQ(rate->GetValue(), 115200);

        // Edits a panel that is not selected. Close must store this one as well, not just the
        // panel of the current transmission.
        Find<wxSpinCtrl>(d, kTransmission, ConnectionPage::IdSsiBitRate)->SetValue(500000);
        Choose(Find<wxChoice>(d, kTransmission, ConnectionPage::IdMeterSource), 3);
        // The record started with logic mode 1, shown as the logic-level button; picking the
        // RS-232 button must bring it to 0.
        Pick(Find<wxRadioButton>(d, kTransmission, ConnectionPage::IdRs232Level));
        Screenshot("page-transmission-edited");
        PressClose(d);
    });
    EXPECT_EQ(settings.GetUart().bitrate, 115200);
    EXPECT_EQ(settings.GetUart().dataBits, 8);
    EXPECT_EQ(settings.GetUart().parity, 1);
    EXPECT_EQ(settings.GetSsi().bitrate, 500000);
    // Never touched in the dialog: the same value that was set before it opened.
    EXPECT_EQ(settings.GetSsi().bits, 30);
    EXPECT_EQ(settings.GetManchester().bitrate, 3000000);
    EXPECT_EQ(settings.MeterSource(), 3);
    EXPECT_EQ(settings.LogicMode(), 0);

    // Read back: the next opening shows what was stored.
    RunDialog(main, settings, {}, [&](SettingsDialog& d) {
        EXPECT_EQ(Find<wxSpinCtrl>(d, kTransmission, ConnectionPage::IdUartBitRate)->GetValue(), 115200);
        EXPECT_EQ(Find<wxChoice>(d, kTransmission, ConnectionPage::IdParity)->GetSelection(), 1);
        PressEscape(d);
    });
}

// The kind of transmission follows another rule than the values on its panels: it goes into the
// record when the selection changes, and Escape does not take it back.
TEST_F(SettingsPageTest, TransmissionChangeIsStoredAtOnceAndAnnouncedOnce)
{
    AnalyzerSettings settings = Record(3);
    RunDialog(main, settings, {}, [&](SettingsDialog& d) {
        // A second transfer must not bind the handlers twice.
        d.TransferDataToWindow();
        // Clears after the second transfer, so notifications sent while the pages were being
        // filled are not counted with the one expected below.
        main.Clear();
        auto* book = Find<wxChoicebook>(d, kTransmission, ConnectionPage::IdTransmissionBook);
        book->SetSelection(AnalyzerSettings::TransmissionManchester);
        EXPECT_EQ(settings.Transmission(), AnalyzerSettings::TransmissionManchester) << "stored at once";
        EXPECT_EQ(main.Notifications(SettingsNotifySignals), 1u);
        auto* page = dynamic_cast<ConnectionPage*>(d.Page(kTransmission));
        // Built again after the change, because the entries depend on the current kind: the same
        // model offers 23 of them under UART.
        EXPECT_EQ(page->BuildStandardRateMenu()->GetMenuItemCount(), 17u) << "up to 1000000 off UART";
        auto* rate = Find<wxSpinCtrl>(d, kTransmission, ConnectionPage::IdUartBitRate);
        const int before = rate->GetValue();
        // The command is sent although the UART panel is not on show. The rate is compared with
        // its value just before, so the check does not depend on a default.
        SendCommand(page, wxEVT_MENU, DialogState().standardRateBase + 3);
        EXPECT_EQ(rate->GetValue(), before) << "a menu rate changes nothing off the UART panel";
        PressEscape(d);
    });
    EXPECT_EQ(settings.Transmission(), AnalyzerSettings::TransmissionManchester) << "Escape keeps the kind";
}

// Covers the models other than RS-485 PLUS. The table gives, for each, whether the kind can be
// chosen, which of two groups of controls is visible and how many standard rates are offered.
TEST_F(SettingsPageTest, TransmissionOfTheStandardModels)
{
    struct Case {
        int model;
        bool selector, levelBox, treatmentBox;
        std::size_t rates;
    };
    const Case cases[] = {{0, false, true, false, 16}, {1, false, false, false, 16}, {2, true, true, true, 16}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        AnalyzerSettings settings = Record(c.model);
        ManchesterParameters manchester = settings.GetManchester();
        // A marker value that no control on the page can show here. The dialog is ended with
        // Close, which stores the page, so 1234 can survive only if the page leaves the Manchester
        // parameters alone.
        manchester.bitrate = 1234;
        settings.SetParameters(AnalyzerSettings::TransmissionManchester, &manchester);
        RunDialog(main, settings, {}, [&](SettingsDialog& d) {
            auto* book = Find<wxChoicebook>(d, kTransmission, ConnectionPage::IdTransmissionBook);
            EXPECT_EQ(book->GetChoiceCtrl()->IsEnabled(), c.selector);
            EXPECT_EQ(book->GetPageCount(), 2u) << "no Manchester panel";
            // These controls exist on each model and are merely hidden, so the test asks whether
            // they are shown and not whether they are found.
            EXPECT_EQ(Find<wxWindow>(d, kTransmission, ConnectionPage::IdRs232Level)->IsShown(), c.levelBox);
            EXPECT_EQ(Find<wxWindow>(d, kTransmission, ConnectionPage::IdInvert)->IsShown(), c.treatmentBox);
            EXPECT_EQ(Find<wxSpinCtrl>(d, kTransmission, ConnectionPage::IdUartBitRate)->GetMax(), 1000000);
            EXPECT_EQ(dynamic_cast<ConnectionPage*>(d.Page(kTransmission))->BuildStandardRateMenu()->GetMenuItemCount(),
                      c.rates);
            PressClose(d);
        });
        EXPECT_EQ(settings.GetManchester().bitrate, 1234) << "no Manchester panel, no Manchester store";
    }
}

// Each value lies outside what its control offers, and wxWidgets asserts on a selection out of
// range. The fixture turns such an assertion into a failure, so filling the pages is a check in
// itself.
TEST_F(SettingsPageTest, ValuesFromADocumentOpenWithoutAssertions)
{
    // A document can hold anything; the pages clamp what their lists cannot show.
    AnalyzerSettings settings = Record(3);
    // Twelve data bits must show as 9, the largest entry. Parity 7 must end at 0, the one parity
    // that the page allows with nine data bits.
    UartParameters uart{9600, 12, 7, false, false};
    settings.SetParameters(AnalyzerSettings::TransmissionUart, &uart);
    ManchesterParameters manchester = settings.GetManchester();
    manchester.type = 9;
    settings.SetParameters(AnalyzerSettings::TransmissionManchester, &manchester);
    // Kind 7 falls back to the last panel, 2, which is Manchester. That is why the wiring page
    // later shows its Manchester pictures and names.
    settings.SetTransmission(7);
    settings.SetWiring(AnalyzerSettings::TransmissionManchester, 3);
    RunDialog(main, settings, {}, [&](SettingsDialog& d) {
        EXPECT_EQ(Find<wxChoice>(d, kTransmission, ConnectionPage::IdDataBits)->GetStringSelection(), "9");
        EXPECT_EQ(Find<wxChoice>(d, kTransmission, ConnectionPage::IdParity)->GetSelection(), 0);
        EXPECT_EQ(Find<wxChoice>(d, kTransmission, ConnectionPage::IdManchesterType)->GetSelection(), 3);
        EXPECT_EQ(Find<wxChoicebook>(d, kTransmission, ConnectionPage::IdTransmissionBook)->GetSelection(), 2);
        ShowPage(d, kWiring);
        auto* manchesterBook =
            dynamic_cast<wxNotebook*>(d.Page(kWiring)->FindWindow(DialogState().manchesterNotebookId));
        // ASSERT leaves the step function at once, before the pointer is used; RunDialog then ends
        // the dialog that is still open.
        ASSERT_NE(manchesterBook, nullptr);
        EXPECT_EQ(manchesterBook->GetSelection(), 2) << "code 3 shows as 2";
        EXPECT_EQ(Texts(d, kWiring, BusWirePage::IdDataA, 1)[0], "Data A: Manchester Bus A");
        Screenshot("page-wiring-from-document");
        PressEscape(d);
    });
}

// The record holds two codes that this model does not offer and one that it does. Only the offered
// one is edited, and after Close the other two must be as they were.
TEST_F(SettingsPageTest, WiringStoresBothKindsAndLeavesUnofferedCodes)
{
    AnalyzerSettings settings = Record(1);
    settings.SetWiring(AnalyzerSettings::TransmissionUart, 2);
    settings.SetWiring(AnalyzerSettings::TransmissionManchester, 1);
    // The list has 11 entries, codes 0 to 10, so 11 is the first code past its end. The
    // synchronous list has 2 entries, so code 2 is past its end in the same way.
    settings.SetAuxiliaryIOValue(0, 11); // 5V output: RS-485 PLUS only
    settings.SetAuxiliaryIOValue(1, 4);
    settings.SetSyncAuxiliaryIOValue(0, 2); // data frame output: RS-485 PLUS only
    RunDialog(main, settings, {}, [&](SettingsDialog& d) {
        ShowPage(d, kWiring);
        // These identifiers come from the dialog's state and not from constants. The first two
        // belong to the asynchronous functions, index 2 to a synchronous one.
        const auto& ids = DialogState().auxiliaryChoiceIds;
        auto* io1 = Find<wxChoice>(d, kWiring, ids[0]);
        auto* io2 = Find<wxChoice>(d, kWiring, ids[1]);
        EXPECT_EQ(io1->GetCount(), 11u);
        EXPECT_EQ(Find<wxChoice>(d, kWiring, ids[2])->GetCount(), 2u);
        EXPECT_EQ(io1->GetSelection(), wxNOT_FOUND) << "a code the model lacks shows no selection";
        EXPECT_EQ(io2->GetSelection(), 4);
        EXPECT_EQ(d.Page(kWiring)->FindWindow(BusWirePage::IdFirstTermination), nullptr) << "no terminations on RS-485";
        // One real edit, to prove that the page does store. Without it, the unchanged codes could
        // also mean that nothing was written at all.
        Choose(io2, 5);
        Screenshot("page-wiring-rs485-uart");
        PressClose(d);
    });
    EXPECT_EQ(settings.GetWiring(AnalyzerSettings::TransmissionUart), 2);
    EXPECT_EQ(settings.GetWiring(AnalyzerSettings::TransmissionManchester), 1) << "the other kind keeps its wiring";
    EXPECT_EQ(settings.AuxiliaryIOValue(0), 11) << "never clamped to another code";
    EXPECT_EQ(settings.AuxiliaryIOValue(1), 5);
    EXPECT_EQ(settings.SyncAuxiliaryIOValue(0), 2);
}

// The pages bind their change handlers on the first transfer only: a dialog
// transferred twice still announces each edit once.
TEST_F(SettingsPageTest, ASecondTransferStillAnnouncesEachEditOnce)
{
    AnalyzerSettings settings = Record(3);
    RunDialog(main, settings, {}, [&](SettingsDialog& d) {
        // The dialog has already been filled once on opening; this is the second transfer, after
        // which a handler bound twice would announce each edit twice.
        d.TransferDataToWindow();
        ShowPage(d, kSignals);
        main.Clear();
        Tick(Find<wxCheckBox>(d, kSignals, SignalsPage::IdFirstRecord + 9), false);
        EXPECT_EQ(main.Notifications(SettingsNotifySignals), 1u) << "a record box";

        ShowPage(d, kWiring);
        // Counting starts again here, so the record box above and any message from turning the
        // page do not add to the count for the wiring page.
        main.Clear();
        auto* uartBook = dynamic_cast<wxNotebook*>(d.Page(kWiring)->FindWindow(DialogState().uartNotebookId));
        ASSERT_NE(uartBook, nullptr);
        uartBook->SetSelection(1);
        EXPECT_EQ(main.Notifications(SettingsNotifySignals), 1u) << "a wiring page";
        PressEscape(d);
    });
}

// Follows one change of wiring into the texts, the record and the main window, and then a change
// of transmission made on another page, which must replace the picture, the functions and the
// names here.
TEST_F(SettingsPageTest, WiringChangeShowsTheNamesStoresAndNotifies)
{
    AnalyzerSettings settings = Record(3);
    RunDialog(main, settings, {}, [&](SettingsDialog& d) {
        ShowPage(d, kWiring);
        main.Clear();
        auto* uartBook = dynamic_cast<wxNotebook*>(d.Page(kWiring)->FindWindow(DialogState().uartNotebookId));
        ASSERT_NE(uartBook, nullptr);
        uartBook->SetSelection(1); // "2-Wire Seg"
        // Ten labels in a row: Data A and Data B first, then the eight channels, so channel n is
        // at index n + 1 and index 6 is channel 5.
        const auto texts = Texts(d, kWiring, BusWirePage::IdDataA, 10);
        EXPECT_EQ(texts[0], "Data A: Bus Seg1 CH1");
        EXPECT_EQ(texts[6], "5: Bus Dir CH1/CH2");
        EXPECT_EQ(texts[7], "6: Signal CH1+CH2");
        EXPECT_EQ(settings.GetWiring(AnalyzerSettings::TransmissionUart), 1) << "stored at once";
        EXPECT_EQ(main.Notifications(SettingsNotifySignals), 1u);

        // The box at offset 2 is bit 2 and gives a termination value of 4; the first inverting box
        // is bit 0 and gives 1. Both values are read after the dialog has gone.
        Tick(Find<wxCheckBox>(d, kWiring, BusWirePage::IdFirstTermination + 2), true);
        Tick(Find<wxCheckBox>(d, kWiring, BusWirePage::IdFirstInverting), true);
        Screenshot("page-wiring-rs485plus-segment");

        // Under SSI the page shows the SSI picture and the synchronous functions.
        ShowPage(d, kTransmission);
        Find<wxChoicebook>(d, kTransmission, ConnectionPage::IdTransmissionBook)->SetSelection(1);
        ShowPage(d, kWiring);
        // The UART notebook still exists under SSI and is only hidden, so the pointer taken
        // earlier can be used here.
        EXPECT_FALSE(uartBook->IsShown());
        EXPECT_TRUE(d.Page(kWiring)->FindWindow(DialogState().ssiPictureId)->IsShown());
        // The synchronous list has three entries on this model and two on RS-485, where the data
        // frame output is missing.
        EXPECT_EQ(Find<wxChoice>(d, kWiring, DialogState().auxiliaryChoiceIds[2])->GetCount(), 3u);
        EXPECT_EQ(Texts(d, kWiring, BusWirePage::IdDataA, 1)[0], "Data A: SSI Bus A");
        EXPECT_EQ(Texts(d, kWiring, BusWirePage::IdFirstChannelText + 7, 1)[0], "8: Databits B");
        Screenshot("page-wiring-rs485plus-ssi");
        PressEscape(d);
    });
    EXPECT_EQ(settings.Termination(), 4) << "stored when the dialog went, after Escape";
    EXPECT_EQ(settings.Inverting(), 1);
}

// This model has a wiring page of its own class, with its own identifiers. Its data inputs are
// named after the serial lines under UART and after the two buses under SSI.
TEST_F(SettingsPageTest, WiringOfTheRs232PlusShowsTheDataInputs)
{
    AnalyzerSettings settings = Record(2);
    // A copy, because the dialog works on the record itself; the wiring key is compared with it at
    // the end. Looking at the page and changing the transmission must not alter the wiring.
    const AnalyzerSettings before = settings;
    RunDialog(main, settings, {}, [&](SettingsDialog& d) {
        ShowPage(d, kWiring);
        EXPECT_EQ(Texts(d, kWiring, BusWirePage232::IdDataA, 2),
                  (std::vector<std::string>{"Data A: TxD", "Data B: RxD"}));
        ShowPage(d, kTransmission);
        Find<wxChoicebook>(d, kTransmission, ConnectionPage::IdTransmissionBook)->SetSelection(1);
        ShowPage(d, kWiring);
        EXPECT_EQ(Texts(d, kWiring, BusWirePage232::IdDataA, 2),
                  (std::vector<std::string>{"Data A: SSI Bus A", "Data B: SSI Bus B"}));
        Screenshot("page-wiring-rs232plus-ssi");
        PressEscape(d);
    });
    EXPECT_EQ(settings.GetWiringKey(), before.GetWiringKey());
}

// The custom names have to survive a tour through the fixed schemes: the fields show other texts
// meanwhile, and those texts must not be stored over the custom ones.
TEST_F(SettingsPageTest, SignalNamesFollowTheSchemeAndEveryChangeIsStoredAtOnce)
{
    AnalyzerSettings settings = Record(0);
    settings.SetNamingScheme(1);
    settings.SetSignalNames({"a1", "a2", "a3", "a4", "a5", "a6", "a7", "a8"});
    RunDialog(main, settings, {}, [&](SettingsDialog& d) {
        ShowPage(d, kSignals);
        using N = std::vector<std::string>;
        EXPECT_EQ(Names(d), (N{"DCD", "RxD", "TxD", "DTR", "DSR", "RTS", "CTS", "RI"}));
        auto* name3 = Find<kvwTextEntry>(d, kSignals, SignalsPage::IdFirstName + 2);
        EXPECT_FALSE(name3->IsEnabled());
        auto* naming = Find<wxChoice>(d, kSignals, SignalsPage::IdNaming);
        // Scheme 2 swaps RxD with TxD, DTR with DSR and RTS with CTS against scheme 1; DCD and RI
        // keep their places.
        Choose(naming, 2);
        EXPECT_EQ(Names(d), (N{"DCD", "TxD", "RxD", "DSR", "DTR", "CTS", "RTS", "RI"}));
        Choose(naming, 0);
        // Scheme 0 brings back the names set at the start, and the fields can be edited again.
        EXPECT_EQ(Names(d)[0], "a1");
        EXPECT_TRUE(name3->IsEnabled());
        main.Clear();

        // Typed as a user types: an eighth character and a blank do not go in.
        name3->SetFocus();
        name3->SetValue("");
        TypeText(name3, "Pump1 xyz");
        // Of the nine characters typed, the blank is dropped and the z would be the eighth, so
        // seven are left.
        EXPECT_EQ(name3->GetValue(), "Pump1xy");
        EXPECT_EQ(settings.CustomSignalNames()[2], "Pump1xy") << "stored at once";
        EXPECT_EQ(settings.CustomSignalNames()[0], "a1");
        // At least one and not exactly one, because clearing the field and typing into it change
        // the text several times.
        EXPECT_GE(main.Notifications(SettingsNotifySignals), 1u);

        Tick(Find<wxCheckBox>(d, kSignals, SignalsPage::IdFirstRecord + 9), false);
        // Ten boxes are ten bits, 1023 when all are ticked. Without the tenth, worth 512, 511
        // remains.
        EXPECT_EQ(settings.SignalsEnabled(), 511);
        EXPECT_FALSE(Find<wxWindow>(d, kSignals, SignalsPage::IdSynchronousNote)->IsShown());
        Screenshot("page-signals-rs232-individual");
        PressEscape(d);
    });
    EXPECT_EQ(settings.NamingScheme(), 0) << "kept after Escape";
}

// The naming list has two entries on these models, so a stored scheme of 7 shows as entry 1.
// Storing must not write that 1 back over the 7.
TEST_F(SettingsPageTest, SignalsOfTheRs485Models)
{
    AnalyzerSettings settings = Record(3);
    settings.SetNamingScheme(7); // any non-zero scheme means "by wiring"
    settings.SetWiring(AnalyzerSettings::TransmissionUart, 1);
    RunDialog(main, settings, {}, [&](SettingsDialog& d) {
        ShowPage(d, kSignals);
        auto* naming = Find<wxChoice>(d, kSignals, SignalsPage::IdNaming);
        EXPECT_EQ(naming->GetCount(), 2u);
        EXPECT_EQ(naming->GetSelection(), 1);
        // With wiring 1 under UART the names of signals 5 and 6 tell the bus direction and the bus
        // signal, in step with the segment wiring.
        EXPECT_EQ(Names(d), (std::vector<std::string>{"CH1", "CH2", "CH3", "CH4", "BDIR", "BSIG", "IO1", "IO2"}));
        EXPECT_EQ(Texts(d, kSignals, SignalsPage::IdFirstPinLabel, 2), (std::vector<std::string>{"Sig1", "Sig2"}));
        EXPECT_FALSE(Find<wxWindow>(d, kSignals, SignalsPage::IdGround)->IsShown());

        // Under SSI, signals 5 and 7 are recorded whatever was stored.
        ShowPage(d, kTransmission);
        // The kind is changed while the Signals page is hidden. It must have caught up when it is
        // shown again, in its ticks, its note and its names.
        Find<wxChoicebook>(d, kTransmission, ConnectionPage::IdTransmissionBook)->SetSelection(1);
        ShowPage(d, kSignals);
        auto* frame = Find<wxCheckBox>(d, kSignals, SignalsPage::IdFirstRecord + 4);
        EXPECT_TRUE(frame->GetValue());
        EXPECT_FALSE(frame->IsEnabled());
        EXPECT_TRUE(Find<wxWindow>(d, kSignals, SignalsPage::IdSynchronousNote)->IsShown());
        EXPECT_EQ(Names(d)[4], "FRM:A");
        Screenshot("page-signals-rs485plus-ssi");
        PressClose(d);
    });
    EXPECT_EQ(settings.NamingScheme(), 7) << "storing \"by wiring\" keeps the stored scheme";
}

// Checks both ways out of the Record page: values stored in the record, and commands that the main
// window must act on at once.
TEST_F(SettingsPageTest, RecordPageStoresAndTellsTheMainWindow)
{
    AnalyzerSettings settings = Record(2);
    settings.SetLoopMaxSeconds(45); // not among the entries
    // 0 limits the loop by seconds and 1 by events. The radio buttons start on seconds and are
    // moved to events below.
    settings.SetLoopTimeOrEvents(0);
    RunDialog(main, settings, {}, [&](SettingsDialog& d) {
        ShowPage(d, kRecord);
        // 45 seconds has no entry, so the list shows no selection. Leaving it so must keep the 45
        // and not replace it with the first entry.
        EXPECT_EQ(Find<wxChoice>(d, kRecord, RecordPage::IdLoopSeconds)->GetSelection(), wxNOT_FOUND);
        EXPECT_TRUE(Find<wxRadioButton>(d, kRecord, RecordPage::IdLoopBySeconds)->GetValue());
        EXPECT_TRUE(Find<wxWindow>(d, kRecord, RecordPage::IdEndDevice)->IsShown()) << "PLUS: link termination";
        Find<wxChoicebook>(d, kRecord, RecordPage::IdModeBook)->SetSelection(1);
        // The third entry, 5000 events, which is also the text that the second opening must show.
        Choose(Find<wxChoice>(d, kRecord, RecordPage::IdLoopEvents), 2);
        Pick(Find<wxRadioButton>(d, kRecord, RecordPage::IdLoopByEvents));
        Pick(Find<wxRadioButton>(d, kRecord, RecordPage::IdMaster));
        Press(d.Page(kRecord)->FindWindow(RecordPage::IdFlash));
        Screenshot("page-record-tape-loop");
        PressClose(d);
    });
    EXPECT_TRUE(settings.LoopMode());
    EXPECT_EQ(settings.LoopMaxSeconds(), 45) << "no entry chosen, the field stays";
    EXPECT_EQ(settings.LoopMaxEvents(), 5000);
    EXPECT_EQ(settings.LoopTimeOrEvents(), 1);
    EXPECT_TRUE(settings.MasterMode());
    EXPECT_EQ(main.Commands(CommandMasterMode), 1u);
    EXPECT_EQ(main.Commands(CommandFlashOn), 1u);
    // Off from the timer a second after the press, or from the dialog's end, whichever comes first.
    EXPECT_GE(main.Commands(CommandFlashOff), 1u);
    // Starts as false, so a command that never came fails like one with the wrong value. If there
    // are several, the last one decides.
    bool masterValue = false;
    for (const auto& command : main.Recorded().Commands())
        if (command.type == wxEVT_MENU && command.id == CommandMasterMode)
            masterValue = command.intValue == 1;
    EXPECT_TRUE(masterValue);

    // Every end of the dialog turns the flash off, pressed or not, and the
    // next opening shows what was stored.
    main.Clear();
    RunDialog(main, settings, {}, [&](SettingsDialog& d) {
        EXPECT_TRUE(Find<wxRadioButton>(d, kRecord, RecordPage::IdMaster)->GetValue());
        EXPECT_EQ(Find<wxChoice>(d, kRecord, RecordPage::IdLoopEvents)->GetStringSelection(), "5000");
        EXPECT_EQ(Find<wxChoicebook>(d, kRecord, RecordPage::IdModeBook)->GetSelection(), 1);
        PressEscape(d);
    });
    // Exact here, unlike above: the button was not pressed, so no timer runs and the dialog's end
    // is the one source of the command.
    EXPECT_EQ(main.Commands(CommandFlashOff), 1u);
    EXPECT_EQ(main.Commands(CommandFlashOn), 0u);
}

// The cases build on one another through the shared record. The first sets an offset of 3600, the
// next four must leave it there, and the last brings it back to 0.
TEST_F(SettingsPageTest, RecordStartTimeIsAdaptedAndNonsenseIsRefused)
{
    constexpr std::uint32_t start = 1700000000u;
    AnalyzerSettings settings = Record(0);
    SettingsDialogContext context;
    context.recordStartTime = start;
    struct Case {
        const char* what;
        std::function<void(RecordDateTime&)> edit;
        int answer;
        std::int32_t offset;
        bool refused;
    };
    // The offset is the edited time minus the recorded one, so start + 3600 gives 3600. The
    // record's start time is an unsigned 32-bit number of seconds since 1970, which ends in 2106;
    // that is why 1960 and 2107 are refused.
    const Case cases[] = {
        {"one hour later", [](RecordDateTime& t) { t.SetDateTime(wxDateTime(time_t(start + 3600))); }, wxID_OK, 3600,
         false},
        {"cancelled", [](RecordDateTime& t) { t.SetDateTime(wxDateTime(time_t(start + 60))); }, wxID_CANCEL, 3600,
         false},
        {"no date", [](RecordDateTime& t) { t.SetDateTime(wxDefaultDateTime); }, wxID_OK, 3600, true},
        {"before 1970", [](RecordDateTime& t) { t.SetDateTime(wxDateTime(1, wxDateTime::Jan, 1960)); }, wxID_OK, 3600,
         true},
        {"after 2106", [](RecordDateTime& t) { t.SetDateTime(wxDateTime(1, wxDateTime::Jan, 2107)); }, wxID_OK, 3600,
         true},
        {"reverted to the origin", [](RecordDateTime& t) { Press(t.FindWindow(RecordDateTime::IdRevert)); }, wxID_OK, 0,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        main.Clear();
        RunDialog(main, settings, context, [&](SettingsDialog& d) {
            ShowPage(d, kRecord);
            // The answers must be queued before the button is pressed, since the press opens the
            // dialog and does not return until it is done.
            ModalDialogAnswerer answers;
            answers.Answer([&](wxDialog* dialog) {
                auto* times = dynamic_cast<RecordDateTime*>(dialog);
                // Shown and raised by hand so that the edit and the screenshot work on a visible
                // dialog, and hidden again before the answer is given.
                times->Show();
                times->Raise();
                c.edit(*times);
                // Compared as a string, because comparing two character pointers would compare
                // addresses and not texts.
                if (std::string(c.what) == "one hour later")
                    Screenshot("record-date-time");
                times->Hide();
                return c.answer;
            });
            if (c.refused)
                answers.Answer(wxID_OK); // the message that says why
            Press(d.Page(kRecord)->FindWindow(RecordPage::IdAdaptNow));
            // No answer may be left over: a refusal that showed no message would leave the second
            // one waiting.
            EXPECT_EQ(answers.Pending(), 0u);
            if (c.refused) {
                // Checked before index 1 is read. A failure here leaves the steps early, and
                // RunDialog then ends the open dialog.
                ASSERT_EQ(answers.Seen().size(), 2u);
                EXPECT_EQ(answers.Seen()[1].className, "wxMessageDialog");
            }
            PressEscape(d);
        });
        EXPECT_EQ(settings.StartTimeOffset(), c.offset);
        // Only a time that was accepted and confirmed may be announced, so the cancelled and the
        // refused cases must send no start time notification.
        const bool changed = !c.refused && c.answer == wxID_OK;
        EXPECT_EQ(main.Notifications(SettingsNotifyStartTime), changed ? 1u : 0u);
        for (const auto& command : main.Recorded().Commands()) {
            if (command.type == wxEVT_SETTINGS_NOTIFY) {
                // The notification carries the new offset itself, so the main window can take it
                // from the event.
                EXPECT_EQ(command.extraLong, c.offset);
            }
        }
    }
}

// The page must take the folder's text as it stands. The path lies in a temporary folder and its
// subfolders are not created here, so a check for existence would lose it.
TEST_F(SettingsPageTest, AutosaveKeepsAFolderThatDoesNotExistYet)
{
    qvx::testsupport::TempFolder temp;
    const std::string planned = temp.File("later/records");
    AnalyzerSettings settings = Record(0);
    // An empty folder makes the page propose the desktop, as the picker must show some place to
    // start from.
    settings.SetAutosaveDirectory(""); // only a document can make it empty
    settings.SetAutosaveFilePrefix("line7_");
    RunDialog(main, settings, {}, [&](SettingsDialog& d) {
        ShowPage(d, SettingsPageKind::Autosave);
        auto* folder = Find<wxDirPickerCtrl>(d, SettingsPageKind::Autosave, AutoSavePage::IdFolder);
        EXPECT_EQ(folder->GetPath(), kvw::wxStandardPaths::GetDesktopDir());
        auto* preview = Find<wxStaticText>(d, SettingsPageKind::Autosave, AutoSavePage::IdPreview);
        // The preview is the prefix, the serial number that Record gave, a dash, a part that
        // varies and the extension. The varying part is left out of the check.
        EXPECT_TRUE(preview->GetLabel().StartsWith("line7_QVX12345-")) << preview->GetLabel();
        EXPECT_TRUE(preview->GetLabel().EndsWith(".qvxlog"));
        auto* prefix = Find<wxTextCtrl>(d, SettingsPageKind::Autosave, AutoSavePage::IdPrefix);
        // SetValue on a text control sends the text event, so the preview follows without a
        // helper. With an empty prefix the name starts at the serial number.
        prefix->SetValue("");
        EXPECT_TRUE(preview->GetLabel().StartsWith("QVX12345-"));
        prefix->SetValue("pump_");
        Pick(Find<wxRadioButton>(d, SettingsPageKind::Autosave, AutoSavePage::IdAfterEachStop));
        // Goes into the picker's text field, the way a user would type a path that cannot be
        // chosen in a folder list.
        folder->GetTextCtrl()->SetValue(wxString::FromUTF8(planned));
        Screenshot("page-autosave-edited");
        // Escape, and yet the folder, the prefix and the mode below must be stored: this page does
        // not depend on Close.
        PressEscape(d);
    });
    EXPECT_EQ(settings.AutosaveDirectory(), planned) << "kept as typed";
    EXPECT_EQ(settings.AutosaveFilePrefix(), "pump_");
    EXPECT_EQ(settings.AutosaveMode(), 1);
}

// Restoring defaults is an edit like any other: it fills the controls and leaves the record alone
// until the page stores.
TEST_F(SettingsPageTest, TuningRestoresItsDefaultsAndGeneralStoresHoweverTheDialogEnds)
{
    AnalyzerSettings settings = Record(0);
    EXPECT_EQ(settings.FtdiLatencyTimer(), 4);
    SettingsDialogContext context;
    context.showTuning = true;
    RunDialog(main, settings, context, [&](SettingsDialog& d) {
        ShowPage(d, SettingsPageKind::Tuning);
        auto* latency = Find<wxSpinCtrl>(d, SettingsPageKind::Tuning, TuningPage::IdLatency);
        EXPECT_EQ(latency->GetValue(), 4);
        // Moves the value off its default first, so that the 8 in the record at the end shows that
        // the restore replaced it.
        Find<wxSpinCtrl>(d, SettingsPageKind::Tuning, TuningPage::IdReadAhead)->SetValue(64);
        Press(d.Page(SettingsPageKind::Tuning)->FindWindow(TuningPage::IdRestore));
        // The page's default is 16, while a new record starts with 4. The two differ, so the test
        // can tell a restored control from one that was left alone.
        EXPECT_EQ(latency->GetValue(), 16);
        EXPECT_EQ(settings.FtdiLatencyTimer(), 4) << "the record changes when the page stores";
        // An edit on a second page in the same run, so that Close has to store both pages.
        Tick(Find<wxCheckBox>(d, SettingsPageKind::General, GeneralPage::IdAllowExternalSync), true);
        Screenshot("page-tuning-restored");
        PressClose(d);
    });
    EXPECT_EQ(settings.FtdiLatencyTimer(), 16);
    EXPECT_EQ(settings.UsbReadAheadSize(), 8);
    EXPECT_TRUE(settings.AllowExternalSync());
}
