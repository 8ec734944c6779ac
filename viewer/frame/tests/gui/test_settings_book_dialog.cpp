// The settings dialog the views derive theirs from, over pages that count their
// transfers: what "&Close", the close box, "&Help" and F1 do, and the width.
#include "libqvxcommon/testing/GuiTest.h"
#include "viewer/frame/core/ViewLanguage.h"
#include "viewer/frame/gui/QvxFrame.h"
#include "viewer/frame/gui/SettingsBookDialog.h"
#include "viewer/frame/gui/SettingsPage.h"

#include <gtest/gtest.h>
#include <wx/imaglist.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>
#include <wx/uiaction.h>

#include <gtk/gtk.h>

using namespace qvx::app;
using namespace qvx::guitest;

namespace {

// Both transfers report success, so no page holds up the dialog, and the two counts show exactly
// how often it filled and read each page.
class CountingPage : public wxPanel {
public:
    CountingPage(wxWindow* parent, const wxString& text) : wxPanel(parent)
    {
        auto* column = new wxBoxSizer(wxVERTICAL);
        column->Add(new wxStaticText(this, wxID_ANY, text), 0, wxALL, 10);
        SetSizer(column);
    }
    bool TransferDataToWindow() override
    {
        ++toWindow;
        return true;
    }
    bool TransferDataFromWindow() override
    {
        ++fromWindow;
        return true;
    }
    int toWindow = 0;
    int fromWindow = 0;
};

// An empty topic marks a page without help. The quotation marks inside the other topics are part
// of the text that is sent.
struct PageSpec {
    const char* title;
    const char* text;
    const char* topic;
};

class TestDialog : public SettingsBookDialog {
public:
    // The images go in before the pages, since AddPage names an image by its index, and
    // FinishLayout comes last, when the pages it lays out are there. The book takes over the image
    // list, so it is not deleted here. Four images serve any number of pages: with five, the fifth
    // has index 4 % 4 = 0 and shares the first one's.
    TestDialog(wxWindow* parent, const std::vector<PageSpec>& pages)
        : SettingsBookDialog(parent, wxID_ANY, Remembered())
    {
        auto* images = new wxImageList(24, 24);
        for (int kind = 0; kind < 4; ++kind)
            images->Add(SettingsPageBitmap(kind));
        Book()->AssignImageList(images);
        for (std::size_t i = 0; i < pages.size(); ++i)
            AddPage(new CountingPage(Book(), pages[i].text), pages[i].title, static_cast<int>(i % 4), pages[i].topic);
        FinishLayout();
    }
    // The cast holds because the constructor adds no other kind of page.
    CountingPage* Page(std::size_t i) const { return static_cast<CountingPage*>(Book()->GetPage(i)); }
    // One record for the whole process. It outlives each dialog, which is how a dialog can open on
    // the page an earlier one left. Being static, it can also be handed to the base class before
    // this object is built.
    static settings::RememberedPage& Remembered()
    {
        static settings::RememberedPage page;
        return page;
    }
};

const std::vector<PageSpec> kThreePages = {
    {"Layout", "Bytes per row", "\"Test View - Layout\""},
    {"Font", "The font", "\"Test View - Font\""},
    {"Extras", "A page without a help topic", ""},
};

class SettingsBook : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The remembered page lasts from test to test, so without this the page a dialog opens on
        // would depend on which tests ran before.
        TestDialog::Remembered().Reset();
        top_->Bind(
            wxEVT_MENU, [this](wxCommandEvent& e) { help.push_back(e.GetString()); }, QvxFrame::kHelpCommand);
    }

    // Showing the dialog fills its pages, as ShowModal does.
    static void Open(wxDialog& dialog)
    {
        // Show returns at once, where ShowModal would keep the test waiting until the dialog ends.
        dialog.Show();
        SettleWindows();
    }
    // Hands the click straight to the button's handlers, without mouse or focus. They have run
    // when it returns, so the caller can check the result on its next line.
    static void Press(wxWindow* button)
    {
        wxCommandEvent click(wxEVT_BUTTON, button->GetId());
        click.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(click);
    }

    TestFrame top_{"settings book", wxSize(200, 100)};
    std::vector<wxString> help;
};

} // namespace

TEST_F(SettingsBook, CloseStoresEveryPageAndRemembersItsPageTheCloseBoxOnlyEnds)
{
    enum class End { CloseButton, CloseBox };
    struct Case {
        End end;
        int shownAtOpen;
        int storedPages;
    };
    // Each dialog picks page 2 and ends; the next one opens where Close left it.
    const Case cases[] = {
        {End::CloseBox, 0, 0},
        {End::CloseButton, 0, 1},
        {End::CloseBox, 2, 0},
    };
    for (const Case& c : cases) {
        TestDialog dialog(top_.Get(), kThreePages);
        Open(dialog);
        // Pages that are not showing are filled as well, and none is filled twice.
        for (std::size_t i = 0; i < 3; ++i)
            EXPECT_EQ(dialog.Page(i)->toWindow, 1) << "every page is filled when the dialog opens, " << i;
        EXPECT_EQ(dialog.Book()->GetSelection(), c.shownAtOpen);
        dialog.Book()->SetSelection(2);
        if (c.end == End::CloseButton)
            Press(dialog.FindWindow(wxID_OK));
        else
            dialog.Close();
        EXPECT_FALSE(dialog.IsShown());
        for (std::size_t i = 0; i < 3; ++i)
            EXPECT_EQ(dialog.Page(i)->fromWindow, c.storedPages) << "page " << i;
    }
    EXPECT_EQ(TestDialog::Remembered().Index(), 2);
}

TEST_F(SettingsBook, HelpAndF1AskTheParentForTheShownPagesTopic)
{
    TestDialog dialog(top_.Get(), kThreePages);
    Open(dialog);
    CaptureScreen("settings-book-dialog");
    for (std::size_t page = 0; page < 3; ++page) {
        dialog.Book()->SetSelection(page);
        // Emptied for each page, so that the list holds only what this page's two requests sent.
        help.clear();
        Press(dialog.FindWindow(SettingsBookDialog::kHelpId));
        // An accelerator key arrives as a menu command, so F1 is sent as one, with the same id as
        // the button.
        wxCommandEvent f1(wxEVT_MENU, SettingsBookDialog::kHelpId);
        dialog.GetEventHandler()->ProcessEvent(f1);
        const wxString topic = kThreePages[page].topic;
        // One entry from the button and one from F1. The third page has no topic, and there
        // neither may send anything.
        const std::vector<wxString> expected =
            topic.empty() ? std::vector<wxString>{} : std::vector<wxString>{topic, topic};
        EXPECT_EQ(help, expected) << "page " << page;
    }
    dialog.Hide();
}

TEST_F(SettingsBook, WideEnoughForEveryToolAndForTheWidestPage)
{
    struct Case {
        const char* what;
        std::vector<PageSpec> pages;
    };
    // Each case lets a different part decide the width: five tools above pages of one letter, then
    // a single tool above a line much wider than it.
    const Case cases[] = {
        {"many tools, narrow pages",
         {{"First settings", "a", ""},
          {"Second settings", "b", ""},
          {"Third settings", "c", ""},
          {"Fourth settings", "d", ""},
          {"Fifth settings", "e", ""}}},
        {"one tool, a wide page",
         {{"Only", "A page that holds a very long line of text, far wider than its single tool", ""}}},
    };
    for (const Case& c : cases) {
        TestDialog dialog(top_.Get(), c.pages);
        Open(dialog);
        CaptureScreen(std::string("settings-book-") + (c.pages.size() == 1 ? "wide-page" : "many-tools"));
        const int bookWidth = dialog.Book()->GetSize().x;
        EXPECT_GE(bookWidth, dialog.Book()->GetToolBar()->GetBestSize().x) << c.what;
        // Goes through all pages, not just the one showing, since a page too wide for the book
        // would otherwise be noticed only once it is picked.
        for (std::size_t i = 0; i < c.pages.size(); ++i)
            EXPECT_GE(dialog.Book()->GetPage(i)->GetSize().x, dialog.Book()->GetPage(i)->GetBestSize().x)
                << c.what << ", page " << i;
        dialog.Hide();
    }
}

// The help id is the stock wxID_HELP, and GTK draws a button of a stock id with
// a stock label as its own stock button, in English under -l 2: the dialog
// shows our German words.
TEST_F(SettingsBook, HelpAndCloseShowTheProgramsWordsUnderMinusL2)
{
    // The texts hold for the whole process. The dialog is built after they are loaded and is gone
    // at the end of its block, before the last line loads the other texts for the tests that
    // follow.
    ASSERT_TRUE(LoadViewTexts(true));
    {
        TestDialog dialog(top_.Get(), kThreePages);
        Open(dialog);
        struct Button {
            int id;
            const char* shown; // as GTK holds it, with its mnemonic
        };
        // The literal is split before "en" because a hex escape takes every hex digit that
        // follows, and the "e" would be read as part of \x9F. The underscore is GTK's mark for the
        // mnemonic letter.
        for (const Button& b : {Button{SettingsBookDialog::kHelpId, "_Hilfe"}, Button{wxID_OK, "_Schlie\xC3\x9F" "en"}}) {
            wxWindow* button = dialog.FindWindow(b.id);
            ASSERT_NE(button, nullptr) << b.id;
            EXPECT_STREQ(gtk_button_get_label(GTK_BUTTON(button->GetHandle())), b.shown) << b.id;
        }
        CaptureScreen("settings-book-german");
        dialog.Hide();
    }
    ASSERT_TRUE(LoadViewTexts(false));
}

// A page picked with the mouse leaves the keyboard focus in the dialog, so
// Escape still ends it: on a page without a control that takes the focus, on
// one with a field, and on the first page again.
TEST_F(SettingsBook, EscapeEndsTheDialogAfterAPageWasPickedWithTheMouse)
{
    for (const int page : {2, 1, 0}) {
        TestDialog dialog(top_.Get(), kThreePages);
        // The field is added after the constructor has finished the layout, so the dialog is sized
        // again below. The minimum size is cleared first, so that Fit goes by the contents as they
        // are now.
        dialog.Page(1)->GetSizer()->Add(new wxTextCtrl(dialog.Page(1), wxID_ANY, "a field"), 0, wxALL, 10);
        dialog.SetMinSize(wxDefaultSize);
        dialog.Fit();
        Open(dialog);
        // Simulated keys go to whichever window has the keyboard, so the dialog must be active
        // before anything is clicked or typed.
        ASSERT_TRUE(WaitUntil([&] { return dialog.IsActive(); }, std::chrono::seconds(30))) << page;
        // If the dialog already stands on page 0, the wait for that page below would be met before
        // the click did anything. Going to page 1 first makes the click a real change.
        if (page == 0) {
            // Away and back, both with the mouse.
            const wxRect other = ToolScreenRect(dialog.Book()->GetToolBar(), 1);
            ASSERT_FALSE(other.IsEmpty());
            wxUIActionSimulator mouse;
            mouse.MouseMove(other.GetPosition() + wxSize(other.width / 2, other.height / 2));
            ProcessEvents();
            mouse.MouseClick();
            ASSERT_TRUE(WaitUntil([&] { return dialog.Book()->GetSelection() == 1; }, std::chrono::seconds(30)));
        }
        const wxRect tool = ToolScreenRect(dialog.Book()->GetToolBar(), page);
        ASSERT_FALSE(tool.IsEmpty()) << page;
        wxUIActionSimulator sim;
        sim.MouseMove(tool.GetPosition() + wxSize(tool.width / 2, tool.height / 2));
        // Lets the toolbar see the pointer over the tool before the button goes down.
        ProcessEvents();
        sim.MouseClick();
        ASSERT_TRUE(WaitUntil([&] { return dialog.Book()->GetSelection() == page; }, std::chrono::seconds(30)))
            << page;
        ProcessEvents();
        CaptureScreen("settings-book-picked-page-" + std::to_string(page));
        // Unlike Press, this goes through the real keyboard focus: if the click had left the focus
        // outside the dialog, Escape would not reach it and the wait would run out.
        sim.Char(WXK_ESCAPE);
        EXPECT_TRUE(WaitUntil([&] { return !dialog.IsShown(); }, std::chrono::seconds(30)))
            << "Escape after a click on page " << page;
        dialog.Hide();
    }
}
