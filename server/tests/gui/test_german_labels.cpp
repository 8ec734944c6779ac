// The server's own words under -l 2: the buttons of its dialogs, the regions
// dialog's rows and the tool bar's view names come from our catalogue, not
// from GTK or from English literals.
#include "libqvxcommon/files/Catalogue.h"
#include "libqvxcommon/gui/SettingsBook.h"
#include "libqvxcommon/testing/GuiTest.h"
#include "server/core/MenuRules.h"
#include "server/dialogs/BookmarksDialog.h"
#include "server/gui/ServerPictures.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/dcmemory.h>
#include <wx/dialog.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>

#include <gtk/gtk.h>

#include <string>
#include <utility>
#include <vector>

using namespace qvx::server;
using qvx::guitest::CaptureScreen;
using qvx::guitest::SettleWindows;
using qvx::guitest::TestFrame;

namespace {

// Switches the program texts for one scope. The destructor goes back to English whatever was
// loaded, so later tests in the process read English labels. Declare it before the windows of the
// test: their texts are looked up as they are built, and they are destroyed before the switch
// back.
struct Texts {
    explicit Texts(bool german) { EXPECT_TRUE(qvx::common::LoadProgramTexts(german)); }
    ~Texts() { EXPECT_TRUE(qvx::common::LoadProgramTexts(false)); }
};

// What GTK shows on the button, which is not always the wxWidgets label.
std::string Shown(wxWindow* button)
{
    const char* label = gtk_button_get_label(GTK_BUTTON(button->GetHandle()));
    // A button without a label gives a null pointer, from which a std::string must not be built.
    // The label keeps its mnemonic underscore, as in "_Hilfe".
    return label == nullptr ? "" : label;
}

void ExpectButtons(wxWindow* dialog, const std::vector<std::pair<int, std::string>>& buttons)
{
    for (const auto& [id, shown] : buttons) {
        wxWindow* button = dialog->FindWindow(id);
        // A missing button ends this function, not the calling test, and the buttons after it go
        // unchecked.
        ASSERT_NE(button, nullptr) << id;
        EXPECT_EQ(Shown(button), shown) << id;
    }
}

} // namespace

TEST(GermanLabels, TheRegionsAndSettingsDialogsShowGermanButtons)
{
    Texts german(true);
    TestFrame frame("qvx_serv", wxSize(300, 100));
    BookmarksDialog regions(frame.Get(), wxID_ANY, _("Your Regions"));
    regions.Show();
    SettleWindows();
    // The close label is cut in two because a hex escape takes in all hex digits that follow: in
    // one literal the "e" of "en" would join \x9F. The two bytes C3 9F are the UTF-8 form of the
    // German sharp s.
    ExpectButtons(&regions,
                  {{wxID_HELP, "_Hilfe"},
                   {wxID_CLOSE,
                    "_Schlie\xC3\x9F"
                    "en"}});
    CaptureScreen("german-regions-buttons");
    regions.Hide();

    // The settings dialog's row, shared with the views' settings dialogs.
    wxDialog settings(frame.Get(), wxID_ANY, "Einstellungen");
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(qvx::app::settings::CreateHelpCloseRow(&settings, wxID_HELP, wxID_CLOSE), 0, wxEXPAND | wxALL, 8);
    settings.SetSizerAndFit(column);
    settings.Show();
    SettleWindows();
    ExpectButtons(&settings,
                  {{wxID_HELP, "_Hilfe"},
                   {wxID_CLOSE,
                    "_Schlie\xC3\x9F"
                    "en"}});
    CaptureScreen("german-settings-buttons");
    settings.Hide();
}

// The first width shows every row of a region whole, in either language; the
// dialog can still be made narrower and wider.
TEST(GermanLabels, TheRegionsDialogShowsItsRowsWhole)
{
    for (const bool german : {false, true}) {
        SCOPED_TRACE(german ? "German" : "English");
        Texts texts(german);
        TestFrame frame("qvx_serv", wxSize(300, 100));
        BookmarksDialog regions(frame.Get(), wxID_ANY, _("Your Regions"));
        RegionBookmarkEntry shortOne{true, 0, 18'713'540, "", "", *wxYELLOW};
        // Eleven and twelve digits make the widest rows here; the first region has far shorter
        // numbers.
        RegionBookmarkEntry longOne{false, 12'345'678'901, 765'432'109'876, "", "", *wxCYAN};
        regions.AddRegion(shortOne);
        regions.AddRegion(longOne);
        // GetBoundingRect fails for a row that is not visible, so the regions must be open before
        // the rows are measured.
        regions.ExpandAll(true);
        regions.Show();
        SettleWindows();
        CaptureScreen(german ? "regions-rows-german" : "regions-rows-english");
        wxBookmarks* tree = regions.Tree();
        const int width = tree->GetClientSize().x;
        int rows = 0;
        wxTreeItemIdValue cookie;
        for (wxTreeItemId region = tree->GetFirstChild(tree->GetRootItem(), cookie); region.IsOk();
             region = tree->GetNextChild(tree->GetRootItem(), cookie)) {
            wxTreeItemIdValue rowCookie;
            for (wxTreeItemId row = tree->GetFirstChild(region, rowCookie); row.IsOk();
                 row = tree->GetNextChild(region, rowCookie)) {
                wxRect rect;
                // With true the rectangle covers the text alone and not the whole line, so its
                // right edge tells whether the text is cut.
                ASSERT_TRUE(tree->GetBoundingRect(row, rect, true));
                EXPECT_LE(rect.GetRight(), width) << tree->GetItemText(row);
                ++rows;
            }
        }
        // Two regions of five rows each. The count also catches a tree whose loops ran over
        // nothing.
        EXPECT_EQ(rows, 10);
        EXPECT_LE(regions.GetMinSize().x, regions.GetSize().x - 50) << "it can be made narrower";
        EXPECT_TRUE(regions.HasFlag(wxRESIZE_BORDER));
        regions.Hide();
    }
}

TEST(GermanLabels, TheToolBarNamesTheViewsInGerman)
{
    struct Case {
        int command;
        const char* english;
        const char* german;
    };
    const Case cases[] = {
        {kCmdLinestate, "Lines", "Leitungen"},      {kCmdDataMonitor, "Data", "Daten"},
        {kCmdEventMonitor, "Events", "Ereignisse"}, {kCmdProtocolView, "Protocol", "Protokoll"},
        {kCmdSignalView, "Signals", "Signale"},     {kCmdSwitch, "Switch", "Schalter"},
    };
    for (const bool german : {false, true}) {
        Texts texts(german);
        // The one pixel bitmap just gives the DC something to select; text is measured with the
        // font of the view labels, not drawn.
        wxBitmap picture(1, 1);
        wxMemoryDC dc(picture);
        dc.SetFont(ViewButtonLabelFont());
        for (const Case& c : cases) {
            const wxString label = ViewButtonLabel(c.command);
            EXPECT_EQ(label.utf8_string(), german ? c.german : c.english) << c.command;
            EXPECT_LE(dc.GetTextExtent(label).x, 50) << "fits its 50 pixel picture: " << label;
            EXPECT_TRUE(ViewPicture(c.command, ToolLook::Normal).IsOk());
        }
    }
    TestFrame frame("qvx_serv", wxSize(400, 80));
    // The pictures as the tool bar shows them, German.
    Texts german(true);
    int x = 4;
    for (const Case& c : cases) {
        // The frame owns these children and deletes them. Each step of 56 is a 50 pixel picture
        // and a gap of 6, so the six start at 4, 60, 116 and so on to 284, and the last ends at
        // 334 inside the 400 wide frame.
        new wxStaticBitmap(frame.Get(), wxID_ANY, ViewPicture(c.command, ToolLook::Normal), wxPoint(x, 4));
        x += 56;
    }
    SettleWindows();
    CaptureScreen("german-view-buttons");
}
