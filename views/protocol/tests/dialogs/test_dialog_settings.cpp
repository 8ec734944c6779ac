// The protocol view's settings dialog over a record of its own: every change goes into
// the record at once and is announced to the top window while the dialog is open.
#include "DialogTestSupport.h"
#include "libqvxcommon/testing/GuiTest.h"
#include "viewer/frame/gui/QvxFrame.h"
#include "viewer/frame/gui/SettingsPage.h"
#include "views/protocol/core/TelegramExport.h"
#include "views/protocol/gui/ProtocolSettings.h"

#include <gtest/gtest.h>

using namespace qvx::protocol;
using namespace qvx::protocol::testing;
using namespace qvx::guitest;

namespace {

// Drives the settings dialog page by page with simulated clicks and checks both ends of each
// change: the value in the record and the notice that reaches the top window. The fixture makes
// its own frame the top window and logs what arrives there, record pointers in one list and help
// topics in another. Both lists grow for the length of a test, so counts are running totals unless
// a test clears them. The page remembered between dialogs outlives a single dialog, so it is reset
// before each test.
class Settings : public ::testing::Test {
protected:
    void SetUp() override
    {
        wxTheApp->SetTopWindow(top_.Get());
        top_->Bind(qvx::app::wxEVT_SETTINGS_MODIFIED, [this](wxCommandEvent& e) {
            // Only the address is kept, so a test can tell that the notice carried its own record
            // and not a copy.
            announced.push_back(static_cast<ProtocolViewSettings*>(e.GetClientData()));
        });
        top_->Bind(
            wxEVT_MENU, [this](wxCommandEvent& e) { help.push_back(e.GetString()); }, qvx::app::QvxFrame::kHelpCommand);
        // Without this, a page remembered by an earlier test would break the checks that expect
        // page 0 first.
        SettingsDialog::Remembered().Reset();
    }
    // Runs before the members are destroyed, so the application never points at a frame that is
    // gone.
    void TearDown() override { wxTheApp->SetTopWindow(nullptr); }

    TestFrame top_{"protocol", wxSize(200, 100)};
    ProtocolViewSettings settings;
    std::vector<ProtocolViewSettings*> announced;
    std::vector<wxString> help;
};

} // namespace

TEST_F(Settings, ThePrefixIsTheSumOfTheTickedBoxes)
{
    SettingsDialog dialog(top_.Get(), wxID_ANY, &settings);
    Open(dialog);
    ASSERT_EQ(dialog.Book()->GetSelection(), 0) << "the first dialog shows Prefix";
    auto* page = dynamic_cast<PrefixPage*>(dialog.Book()->GetPage(0));
    ASSERT_NE(page, nullptr);
    const int ids[] = {PrefixPage::kNumberId, PrefixPage::kTimeId, PrefixPage::kDateTimeId, PrefixPage::kLengthId,
                       PrefixPage::kDistanceId};
    for (int id : ids)
        Tick(page->Box(id), true);
    // Five separate bits, all set: 1 + 2 + 4 + 8 + 16 = 31.
    EXPECT_EQ(settings.prefix, 31);
    EXPECT_EQ(announced, std::vector<ProtocolViewSettings*>(5, &settings)) << "each click, with the record";
    SettleWindows();
    Shot("settings-prefix");
    for (int id : ids)
        if (id != PrefixPage::kDateTimeId)
            Tick(page->Box(id), false);
    EXPECT_EQ(settings.prefix, kPrefixDateTime);
    // Pins the number as well as the constant: clearing the other four bits takes 15 from 31.
    EXPECT_EQ(settings.prefix, 16);
    dialog.Hide();
}

TEST_F(Settings, TheFontPageSwitchesFontsAndBoldCaptionsAtOnce)
{
    // Set before the dialog is built, because its controls take their first state from the record.
    settings.fonts.SetUseSystemFont(false);
    settings.boldCaptions = false;
    {
        SettingsDialog dialog(top_.Get(), wxID_ANY, &settings);
        Open(dialog);
        dialog.Book()->SetSelection(1);
        auto* page = dynamic_cast<qvx::app::FontPage*>(dialog.Book()->GetPage(1));
        ASSERT_NE(page, nullptr);
        ASSERT_NE(page->FlagBox(), nullptr);
        EXPECT_EQ(page->FlagBox()->GetId(), 11003);
        EXPECT_EQ(page->FlagBox()->GetLabel(), "Bold telegram field title");
        EXPECT_EQ(dialog.FindWindow(qvx::app::FontPage::kLabelId)->GetLabel(), "Telegram font");
        EXPECT_FALSE(page->FlagBox()->GetValue());
        EXPECT_TRUE(page->Picker()->IsEnabled());
        SettleWindows();
        Shot("settings-font");

        Tick(page->FlagBox(), true);
        EXPECT_TRUE(settings.boldCaptions);
        EXPECT_TRUE(page->Picker()->IsEnabled()) << "bold leaves the picker";
        Tick(page->CheckBox(), true);
        EXPECT_TRUE(settings.fonts.GetUseSystemFont());
        EXPECT_FALSE(page->Picker()->IsEnabled());
        Tick(page->FlagBox(), false);
        EXPECT_FALSE(settings.boldCaptions);
        EXPECT_FALSE(page->Picker()->IsEnabled()) << "bold leaves the picker";
        // Three ticks, three notices: bold on, system font on, bold off.
        EXPECT_EQ(announced.size(), 3u);

        // A box left without its event is stored when the dialog goes.
        page->FlagBox()->SetValue(true);
        dialog.Hide();
    }
    // SetValue sends no event, so the record still held false from the last tick; checked after
    // the block, once the dialog is destroyed.
    EXPECT_TRUE(settings.boldCaptions);
}

TEST_F(Settings, AColourAndTheLegacyModeGoIntoTheRecordWhileOpen)
{
    SettingsDialog dialog(top_.Get(), wxID_ANY, &settings);
    Open(dialog);
    dialog.Book()->SetSelection(2);
    auto* colours = dynamic_cast<ColoursPage*>(dialog.Book()->GetPage(2));
    ASSERT_NE(colours, nullptr);
    EXPECT_EQ(colours->Picker()->GetColour(), *wxWHITE) << "the picker shows the record";
    colours->Picker()->SetColour(wxColour(200, 230, 255));
    // SetColour changes the picker without sending an event, so the user's choice is imitated by
    // sending one by hand.
    wxColourPickerEvent picked(colours->Picker(), colours->Picker()->GetId(), wxColour(200, 230, 255));
    colours->Picker()->GetEventHandler()->ProcessEvent(picked);
    EXPECT_EQ(settings.background, wxColour(200, 230, 255));
    ASSERT_EQ(announced.size(), 1u);
    SettleWindows();
    Shot("settings-colours");

    dialog.Book()->SetSelection(3);
    auto* lua = dynamic_cast<LuavmPage*>(dialog.Book()->GetPage(3));
    ASSERT_NE(lua, nullptr);
    EXPECT_TRUE(lua->LegacyBox()->GetValue());
    Tick(lua->LegacyBox(), false);
    EXPECT_FALSE(settings.legacy);
    // A running total: one for the colour, one for the legacy box.
    EXPECT_EQ(announced.size(), 2u);
    SettleWindows();
    Shot("settings-lua");
    dialog.Hide();
}

TEST_F(Settings, CloseRemembersThePageAndHelpNamesIt)
{
    // Returns the page the dialog opened on, then moves to page 3 and leaves by the Close button
    // or the close box.
    auto openedOn = [&](bool byClose) {
        SettingsDialog dialog(top_.Get(), wxID_ANY, &settings);
        Open(dialog);
        const int shown = dialog.Book()->GetSelection();
        dialog.Book()->SetSelection(3);
        if (byClose)
            Press(dialog.FindWindow(wxID_OK));
        else
            dialog.Close();
        dialog.Hide();
        return shown;
    };
    // The order matters: the first call leaves page 3 without storing it, the second stores it,
    // and the third finds it.
    EXPECT_EQ(openedOn(false), 0);
    EXPECT_EQ(openedOn(true), 0) << "the close box remembered nothing";
    EXPECT_EQ(openedOn(false), 3) << "Close remembered Lua";

    SettingsDialog dialog(top_.Get(), wxID_ANY, &settings);
    Open(dialog);
    // The third dialog left by the close box, which did not wipe the stored page either.
    ASSERT_EQ(dialog.Book()->GetSelection(), 3);
    // Indexed by page number; the quotes are part of the topic string.
    const wxString expected[] = {"\"Protocol View - Prefix Settings\"", "\"Protocol View - Font Settings\"",
                                 "\"Protocol View - Colour Settings\"", "\"Protocol View - Lua Settings\""};
    wxCommandEvent f1(wxEVT_MENU, SettingsDialog::kHelpId);
    dialog.GetEventHandler()->ProcessEvent(f1);
    ASSERT_EQ(help.size(), 1u);
    EXPECT_EQ(help[0], expected[3]) << "F1 on the Lua page";
    for (int page = 0; page < 4; ++page) {
        // Emptied on each round, so the comparison also proves that one press sends exactly one
        // topic.
        help.clear();
        dialog.Book()->SetSelection(static_cast<std::size_t>(page));
        Press(dialog.FindWindow(SettingsDialog::kHelpId));
        EXPECT_EQ(help, std::vector<wxString>{expected[page]}) << page;
    }
    dialog.Hide();
}
