// The settings dialog under real input (keys and clicks through the X
// server, as a user gives them): Escape right after the dialog opened, and
// bit rates typed into the fields that the analyzer cannot take.
#include "SettingsDialogDriver.h"

#include "server/settings/pages/AutoSavePage.h"
#include "server/settings/pages/ConnectionPage.h"
#include "server/settings/pages/DialogState.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/choicebk.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/toolbook.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

using namespace qvx::app;
using namespace qvx::app::settings;
using namespace qvx::app::settings::testing;
using namespace qvx::guitest;

namespace {

// The driver's fixture, under the name of these tests.
using SettingsTypedInput = SettingsDialogTest;

bool WaitForActive(wxDialog& dialog)
{
    return WaitUntil([&] { return dialog.IsActive(); }, std::chrono::seconds(30));
}

// A real click into a window, `across` of the way from its left edge.
void ClickOn(wxWindow* window, double across = 0.5)
{
    wxUIActionSimulator sim;
    const wxRect rect = window->GetScreenRect();
    sim.MouseMove(rect.x + static_cast<int>(rect.width * across), rect.y + rect.height / 2);
    ProcessEvents();
    sim.MouseClick();
}

// Types `text` into the field as a user does: click into it, select what it
// holds, type.
void TypeInto(wxSpinCtrl* field, const wxString& typed, const wxString& shown)
{
    ClickOn(field, 0.1); // into the text, left of the spin buttons
    ASSERT_TRUE(WaitUntil([&] { return wxWindow::FindFocus() == field; }, std::chrono::seconds(30)));
    field->SetSelection(-1, -1);
    wxUIActionSimulator sim;
    sim.Text(typed.utf8_str());
    ASSERT_TRUE(WaitUntil([&] { return field->GetTextValue() == shown; }, std::chrono::seconds(30)))
        << field->GetTextValue();
}

} // namespace

TEST_F(SettingsTypedInput, EscapeCancelsAsSoonAsTheDialogIsOpen)
{
    AnalyzerSettings settings = Record(3);
    const int result = RunDialog(main, settings, {}, [&](SettingsDialog& dialog) {
        ASSERT_TRUE(WaitForActive(dialog));
        wxUIActionSimulator sim;
        sim.Char(WXK_ESCAPE);
        EXPECT_TRUE(WaitUntil([&] { return !dialog.IsModal(); }, std::chrono::seconds(30)))
            << "Escape before any control was clicked";
    });
    EXPECT_EQ(result, wxID_CANCEL);
}

// The page bar's tools take no focus: after a click on one, the focus goes
// into the page, or to Close on a page without a control that takes it (the
// wiring picture), so Escape still cancels.
TEST_F(SettingsTypedInput, EscapeCancelsAfterAPageWasPickedWithTheMouse)
{
    for (const int model : {2, 3}) { // the RS-232 wiring page takes no focus
        AnalyzerSettings settings = Record(model);
        const std::size_t pages = SettingsPagesFor(model, false).size();
        ASSERT_GE(pages, 2u);
        for (std::size_t page = 0; page < pages; ++page) {
            const std::size_t away = page == 0 ? 1 : 0;
            const int result = RunDialog(main, settings, {}, [&](SettingsDialog& dialog) {
                ASSERT_TRUE(WaitForActive(dialog));
                // Away first, so that a click on the page the dialog opened on changes it too.
                for (const std::size_t pick : {away, page}) {
                    const wxRect tool = ToolScreenRect(dialog.Book()->GetToolBar(), static_cast<int>(pick));
                    ASSERT_FALSE(tool.IsEmpty()) << pick;
                    wxUIActionSimulator sim;
                    sim.MouseMove(tool.x + tool.width / 2, tool.y + tool.height / 2);
                    ProcessEvents();
                    sim.MouseClick();
                    ASSERT_TRUE(WaitUntil([&] { return dialog.Book()->GetSelection() == static_cast<int>(pick); },
                                          std::chrono::seconds(30)))
                        << pick;
                }
                ProcessEvents();
                const std::string title = dialog.Book()->GetPageText(page).ToStdString();
                CaptureScreen("settings-escape-after-picking-" + std::to_string(model) + "-" + title);
                wxUIActionSimulator sim;
                sim.Char(WXK_ESCAPE);
                EXPECT_TRUE(WaitUntil([&] { return !dialog.IsModal(); }, std::chrono::seconds(30)))
                    << "Escape after a click on " << title << ", model " << model;
            });
            EXPECT_EQ(result, wxID_CANCEL) << "model " << model << ", page " << page;
        }
    }
}

TEST_F(SettingsTypedInput, ABitRateTheFieldCannotTakeIsRefusedWithItsRangeAndNothingIsStored)
{
    struct Case {
        int model;
        int field;
        const char* typed;
        const char* shown; // the field takes digits only: letters leave it empty
        const char* range;
    };
    const Case cases[] = {
        {2, ConnectionPage::IdUartBitRate, "abc", "", "from 1 to 1000000"},
        {2, ConnectionPage::IdUartBitRate, "25000000", "25000000", "from 1 to 1000000"},
        {3, ConnectionPage::IdUartBitRate, "25000000", "25000000", "from 1 to 20000000"},
        {3, ConnectionPage::IdSsiBitRate, "0", "0", "from 1 to 20000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed + std::string(" on model ") + std::to_string(c.model));
        AnalyzerSettings settings = Record(c.model);
        const int before = settings.GetUart().bitrate;
        wxString said;
        const int result = RunDialog(main, settings, {}, [&](SettingsDialog& dialog) {
            // From here on the message boxes are answered (not the dialog itself).
            ModalDialogAnswerer answers;
            answers.Answer([&](wxDialog*) { return wxID_OK; });
            ASSERT_TRUE(WaitForActive(dialog));
            auto* field = Find<wxSpinCtrl>(dialog, SettingsPageKind::Transmission, c.field);
            ASSERT_NE(field, nullptr);
            if (c.field == ConnectionPage::IdSsiBitRate) {
                auto* book = Find<wxChoicebook>(dialog, SettingsPageKind::Transmission,
                                                ConnectionPage::IdTransmissionBook);
                book->SetSelection(1);
                SettleWindows();
            }
            TypeInto(field, c.typed, c.shown);
            // Close by a real click: the field loses the focus on the way.
            ClickOn(dialog.FindWindow(SettingsDialog::IdClose));
            ASSERT_TRUE(WaitUntil([&] { return answers.Pending() == 0; }, std::chrono::seconds(30)))
                << "a message says why";
            ProcessEvents();
            EXPECT_TRUE(dialog.IsModal()) << "the dialog stays open";
            EXPECT_EQ(field->GetTextValue(), c.shown) << "the field shows what was refused";
            said = answers.Seen().empty() ? wxString() : answers.Seen()[0].message;
            if (c.model == 3)
                Screenshot("settings-bitrate-refused-field");
            // A rate it takes is stored.
            field->SetValue("9600");
            PressClose(dialog);
        });
        EXPECT_NE(said.Find(wxString("\"") + c.shown + "\""), wxNOT_FOUND) << said;
        EXPECT_NE(said.Find(c.range), wxNOT_FOUND) << said;
        EXPECT_EQ(result, wxID_OK);
        const int stored =
            c.field == ConnectionPage::IdSsiBitRate ? settings.GetSsi().bitrate : settings.GetUart().bitrate;
        EXPECT_EQ(stored, 9600) << "was " << before;
    }
}

// A rate picked from the standard-rate menu (the button beside Baudrate) is
// what Close stores, also after the field had the keyboard focus (which it
// has at once on the models whose transmission cannot be chosen), and a rate
// typed after the pick is stored in its turn.
TEST_F(SettingsTypedInput, ARatePickedFromTheMenuIsStoredOnEveryModel)
{
    struct Case {
        int model;
        const char* typedAfter; // nothing: the pick is the last word
        int stored;
    };
    const Case cases[] = {
        {0, nullptr, 9600}, {1, nullptr, 9600}, {2, nullptr, 9600}, {3, nullptr, 9600}, {0, "4800", 4800}};
    for (const Case& c : cases) {
        SCOPED_TRACE("model " + std::to_string(c.model) + (c.typedAfter ? ", typed after" : ""));
        AnalyzerSettings settings = Record(c.model);
        ASSERT_EQ(settings.GetUart().bitrate, 115200);
        const int result = RunDialog(main, settings, {}, [&](SettingsDialog& dialog) {
            ASSERT_TRUE(WaitForActive(dialog));
            auto* field = Find<wxSpinCtrl>(dialog, SettingsPageKind::Transmission, ConnectionPage::IdUartBitRate);
            auto* rates = Find<wxWindow>(dialog, SettingsPageKind::Transmission, ConnectionPage::IdStandardRates);
            ASSERT_NE(field, nullptr);
            ASSERT_NE(rates, nullptr);
            ClickOn(field, 0.1); // the field has had the focus
            ASSERT_TRUE(WaitUntil([&] { return wxWindow::FindFocus() == field; }, std::chrono::seconds(30)));
            // The menu runs a loop of its own: once it is up, the keys pick
            // its seventh entry (150, 300, 600, 1200, 2400, 4800, 9600).
            bool picked = false;
            wxTimer keys;
            keys.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
                if (picked)
                    return;
                picked = true;
                Screenshot("settings-standard-rate-menu-model-" + std::to_string(c.model));
                wxUIActionSimulator sim;
                for (int i = 0; i < 7; ++i)
                    sim.Char(WXK_DOWN);
                sim.Char(WXK_RETURN);
            });
            keys.StartOnce(1500);
            ClickOn(rates);
            ASSERT_TRUE(WaitUntil([&] { return field->GetTextValue() == "9600"; }, std::chrono::seconds(30)))
                << field->GetTextValue();
            if (c.typedAfter)
                TypeInto(field, c.typedAfter, c.typedAfter);
            ClickOn(dialog.FindWindow(SettingsDialog::IdClose));
            ASSERT_TRUE(WaitUntil([&] { return !dialog.IsModal(); }, std::chrono::seconds(30)));
        });
        EXPECT_EQ(result, wxID_OK);
        EXPECT_EQ(settings.GetUart().bitrate, c.stored);
    }
}

// The Autosave page keeps to the rule a project is read back by: a "/"
// typed into the file prefix is not taken, so the page stores what it shows.
TEST_F(SettingsTypedInput, AFilePrefixTakesNoFolderSeparator)
{
    AnalyzerSettings settings = Record(0);
    settings.SetAutosaveFilePrefix("line7_");
    const int result = RunDialog(main, settings, {}, [&](SettingsDialog& dialog) {
        ASSERT_TRUE(WaitForActive(dialog));
        ShowPage(dialog, SettingsPageKind::Autosave);
        SettleWindows();
        auto* prefix = Find<wxTextCtrl>(dialog, SettingsPageKind::Autosave, AutoSavePage::IdPrefix);
        ASSERT_NE(prefix, nullptr);
        ClickOn(prefix);
        ASSERT_TRUE(WaitUntil([&] { return wxWindow::FindFocus() == prefix; }, std::chrono::seconds(30)));
        prefix->SetSelection(-1, -1);
        wxUIActionSimulator sim;
        sim.Text("up/x_");
        ASSERT_TRUE(WaitUntil([&] { return prefix->GetValue() == "upx_"; }, std::chrono::seconds(30)))
            << prefix->GetValue();
        auto* preview = Find<wxStaticText>(dialog, SettingsPageKind::Autosave, AutoSavePage::IdPreview);
        EXPECT_TRUE(preview->GetLabel().StartsWith("upx_QVX12345-")) << preview->GetLabel();
        Screenshot("settings-autosave-prefix-typed");
        ClickOn(dialog.FindWindow(SettingsDialog::IdClose));
        ASSERT_TRUE(WaitUntil([&] { return !dialog.IsModal(); }, std::chrono::seconds(30)));
    });
    EXPECT_EQ(result, wxID_OK);
    EXPECT_EQ(settings.AutosaveFilePrefix(), "upx_");
}
