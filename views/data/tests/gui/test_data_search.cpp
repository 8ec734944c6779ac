// The data view's search in this process over the test server: the find
// dialog's pages and buttons, the finder on its own thread, its matches
// shown in the dump, and a search beside a save.
#include "libqvxcommon/gui/FileNamePrompt.h"
#include "libqvxcommon/testing/GuiTest.h"
#include "libqvxcommon/testing/TempFolder.h"
#include "viewer/frame/gui/QvxToolbar.h"
#include "views/data/app/DataViewMenus.h"
#include "views/data/app/FindExDialog.h"
#include "views/data/core/ViewBytes.h"
#include "views/data/dump/wxDump.h"
#include "views/data/tests/gui/DataViewFixture.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/gauge.h>
#include <wx/notebook.h>
#include <wx/radiobox.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <filesystem>

using namespace qvx::guitest;
using namespace qvx::dataviewtest;
using qvx::app::dataview::FindExDialog;
using qvx::common::LogEvent;
using qvx::testing::TestServer;
using qvx::testing::TestServerOptions;
namespace dv = qvx::app::dataview;

namespace {

void Press(FindExDialog* dialog, int id)
{
    wxWindow* button = dialog->FindWindow(id);
    ASSERT_NE(button, nullptr) << id;
    ASSERT_TRUE(button->IsEnabled()) << id;
    wxCommandEvent click(wxEVT_BUTTON, id);
    click.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(click);
}

void SetPattern(FindExDialog* dialog, const wxString& text)
{
    static_cast<wxNotebook*>(dialog->FindWindow(FindExDialog::kNotebookId))->SetSelection(FindExDialog::kPatternPage);
    static_cast<wxTextCtrl*>(dialog->FindWindow(FindExDialog::kPatternId))->ChangeValue(text);
}

bool WaitForSearchEnd(const DataFrame& frame, FindExDialog* dialog)
{
    return WaitUntil([&] { return !dialog->IsSearching() && !frame->IsSearching(); }, std::chrono::seconds(60));
}

// The address of the cursor's byte in the view.
std::uint32_t CursorAddress(const DataFrame& frame)
{
    return frame->GetCursorAddress();
}

} // namespace

TEST(DataSearch, FindsPatternsStepsThroughTheMatchesAndSearchesOnBehindTheLastOne)
{
    TestServer server;
    // View A: "..ABC" repeated; the B bytes between break no pattern of view A.
    std::vector<std::uint32_t> matchAddresses;
    std::uint32_t addressOfA = 0;
    for (int i = 0; i < 400; ++i) {
        const char c = "xyABCz"[i % 6];
        if (c == 'A')
            matchAddresses.push_back(addressOfA);
        server.AppendData(0, static_cast<std::uint16_t>(c), 1000u + 1000u * static_cast<std::uint64_t>(i));
        ++addressOfA;
        if (i % 10 == 3)
            server.AppendData(1, 'B', 1500u + 1000u * static_cast<std::uint64_t>(i));
    }
    DataFrame frame(server, {"-s", "1", "-m", "0"});
    Menu(frame, dv::kFind);
    FindExDialog* dialog = frame->GetFindDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->IsShown());
    EXPECT_FALSE(dialog->FindWindow(FindExDialog::kOrderId)->IsEnabled()) << "the order counts in view A+B only";

    SetPattern(dialog, "AB[C]");
    Press(dialog, FindExDialog::kStartId);
    ASSERT_TRUE(WaitForSearchEnd(frame, dialog));
    ProcessEvents();
    ASSERT_EQ(dialog->MatchCount(), 1u);
    EXPECT_EQ(CursorAddress(frame), matchAddresses[0]);
    EXPECT_EQ(frame->SyncMode(), dv::AppFrame::kSyncLock) << "a match switches auto mode to lock";

    Press(dialog, FindExDialog::kNextId); // no later match in the history: search on
    ASSERT_TRUE(WaitForSearchEnd(frame, dialog));
    ProcessEvents();
    ASSERT_EQ(dialog->MatchCount(), 2u);
    EXPECT_EQ(CursorAddress(frame), matchAddresses[1]);
    Press(dialog, FindExDialog::kNextId);
    ASSERT_TRUE(WaitForSearchEnd(frame, dialog));
    ProcessEvents();
    ASSERT_EQ(dialog->MatchCount(), 3u);
    Press(dialog, FindExDialog::kPrevId); // a step back in the history searches nothing
    ProcessEvents();
    EXPECT_EQ(CursorAddress(frame), matchAddresses[1]);
    EXPECT_FALSE(frame->IsSearching());
    SettleWindows();
    Shot("find-dialog-history");

    // With "from cursor" ticked, Start begins at the cursor; Next goes on
    // behind the last match (the cursor sits on it), never on it again.
    static_cast<wxCheckBox*>(dialog->FindWindow(FindExDialog::kFromCursorId))->SetValue(true);
    Press(dialog, FindExDialog::kStartId);
    ASSERT_TRUE(WaitForSearchEnd(frame, dialog));
    ProcessEvents();
    ASSERT_EQ(dialog->MatchCount(), 1u) << "Start clears the history";
    EXPECT_EQ(CursorAddress(frame), matchAddresses[1]) << "the cursor's own byte is searched first";
    for (int k = 2; k < 5; ++k) {
        Press(dialog, FindExDialog::kNextId);
        ASSERT_TRUE(WaitForSearchEnd(frame, dialog));
        ProcessEvents();
        EXPECT_EQ(CursorAddress(frame), matchAddresses[k]) << k;
    }

    // A pattern that does not compile starts nothing and is marked.
    for (const wxString& bad : {wxString("[AB"), wxString("A\\"), wxString::FromUTF8("A\xE2\x82\xAC")}) {
        SetPattern(dialog, bad);
        Press(dialog, FindExDialog::kStartId);
        EXPECT_FALSE(dialog->IsSearching()) << bad;
        EXPECT_FALSE(frame->IsSearching()) << bad;
        EXPECT_EQ(dialog->FindWindow(FindExDialog::kPatternId)->GetBackgroundColour(), wxColour(255, 255, 100)) << bad;
        EXPECT_TRUE(dialog->GetMessage().StartsWith("Character ")) << bad << ": says where, " << dialog->GetMessage();
    }
    SettleWindows();
    Shot("find-dialog-bad-pattern");
    SetPattern(dialog, "QQQ");
    Press(dialog, FindExDialog::kStartId);
    EXPECT_EQ(dialog->GetMessage(), "") << "a new search clears the message";
    ASSERT_TRUE(WaitForSearchEnd(frame, dialog));
    ProcessEvents();
    EXPECT_EQ(dialog->GetMessage(), "Not found.");
    SettleWindows();
    Shot("find-dialog-not-found");
    EXPECT_EQ(dialog->FindWindow(FindExDialog::kPatternId)->GetBackgroundColour(), *wxWHITE);
    EXPECT_EQ(static_cast<wxGauge*>(dialog->FindWindow(FindExDialog::kGaugeId))->GetValue(), 100)
        << "nothing found: the whole record was searched";
    EXPECT_EQ(dialog->MatchCount(), 0u);

    // Close hides the dialog and gives the tool back; an abort with no
    // search running does nothing.
    Press(dialog, FindExDialog::kCloseId);
    EXPECT_FALSE(dialog->IsShown());
    wxCommandEvent abort(wxEVT_MENU, FindExDialog::kFindAbort);
    frame->GetEventHandler()->ProcessEvent(abort);
    EXPECT_FALSE(frame->IsSearching());
}

// The dialog stays open while the tool bar changes the view: a delay search
// must search the view now shown, with the order only where both inputs show.
TEST(DataSearch, TheFindDialogFollowsEveryViewChangeOfTheToolBar)
{
    TestServer server;
    // Input A: bytes 1 us apart, then one 5 ms later; B bytes always 1 us after an A.
    for (int i = 0; i < 20; ++i) {
        const std::uint64_t at = i < 19 ? 1000u + 1000u * static_cast<std::uint64_t>(i) : 5000000u;
        server.AppendData(0, 'a', at);
        server.AppendData(1, 'b', at + 500u);
    }
    DataFrame frame(server, {"-s", "0", "-m", "2"});
    Menu(frame, dv::kFind);
    FindExDialog* dialog = frame->GetFindDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->FindWindow(FindExDialog::kOrderId)->IsEnabled());
    static_cast<wxNotebook*>(dialog->FindWindow(FindExDialog::kNotebookId))->SetSelection(FindExDialog::kDelayPage);
    static_cast<wxTextCtrl*>(dialog->FindWindow(FindExDialog::kMinimumId))->ChangeValue("0.001");
    static_cast<wxRadioBox*>(dialog->FindWindow(FindExDialog::kOrderId))->SetSelection(2); // B to A

    for (const int view : {0, 1, 2}) {
        qvx::app::wxQvxToolbarEvent change(qvx::app::wxEVT_TOOLBAR_VIEW);
        change.viewNumber = view;
        frame->GetEventHandler()->ProcessEvent(change);
        EXPECT_EQ(dialog->FindWindow(FindExDialog::kOrderId)->IsEnabled(), view == 2) << "view " << view;
        dv::DelaySettings delay;
        dialog->GetDelaySettings(delay);
        EXPECT_EQ(delay.order, view == 2 ? 2 : 0) << "view " << view;
    }
    // In view A the 5 ms step between two A bytes is found, whatever the order said in A+B.
    qvx::app::wxQvxToolbarEvent toA(qvx::app::wxEVT_TOOLBAR_VIEW);
    toA.viewNumber = 0;
    frame->GetEventHandler()->ProcessEvent(toA);
    Press(dialog, FindExDialog::kStartId);
    ASSERT_TRUE(WaitForSearchEnd(frame, dialog));
    ProcessEvents();
    EXPECT_EQ(dialog->MatchCount(), 1u) << "the delay before the last A byte";
    SettleWindows();
    Shot("find-dialog-delay-view-a");
}

TEST(DataSearch, AnAbortStopsASearchThatRunsBesideASave)
{
    TestServerOptions options;
    options.capacity = 2100000;
    TestServer server(options);
    for (std::uint32_t i = 0; i < 2000000; ++i)
        server.AppendData(0, static_cast<std::uint16_t>(i & 0x7F), 1000u + 1000u * i);
    qvx::testsupport::TempFolder folder;
    DataFrame frame(server, {"-s", "0", "-m", "0"});
    // The view takes in two million events over several cycles; on a busy
    // machine Select all can come before it has read them all.
    ASSERT_TRUE(WaitUntil([&] {
        Menu(frame, dv::kSelectAll);
        return frame->GetSelectedCount() == 2000000u;
    }, std::chrono::seconds(120)));
    qvx::common::SetFileNamePicker(
        [&](const qvx::common::FileNameRequest&) { return wxString::FromUTF8(folder.Path() + "/beside.bin"); });
    Menu(frame, dv::kSaveSelection);
    ASSERT_NE(frame->Job(), nullptr);

    Menu(frame, dv::kFind);
    FindExDialog* dialog = frame->GetFindDialog();
    SetPattern(dialog, "\\X1FF"); // no such value: the search reads the whole record
    Press(dialog, FindExDialog::kStartId);
    EXPECT_TRUE(frame->IsSearching());
    EXPECT_TRUE(dialog->FindWindow(FindExDialog::kAbortId)->IsEnabled());
    EXPECT_FALSE(dialog->FindWindow(FindExDialog::kStartId)->IsEnabled()) << "only Abort while searching";
    EXPECT_FALSE(dialog->FindWindow(FindExDialog::kCloseId)->IsEnabled());
    Press(dialog, FindExDialog::kAbortId);
    ASSERT_TRUE(WaitForSearchEnd(frame, dialog));
    EXPECT_TRUE(dialog->FindWindow(FindExDialog::kStartId)->IsEnabled());

    // The save went on beside it and finishes with the whole selection.
    ASSERT_TRUE(WaitUntil([&] { return frame->Job() == nullptr; }, std::chrono::seconds(120)));
    qvx::common::SetFileNamePicker({});
    EXPECT_EQ(std::filesystem::file_size(folder.Path() + "/beside.bin"), 2000000u);

    // A frame closed during a search joins its finder.
    Press(dialog, FindExDialog::kStartId);
    frame->Close(true);
    EXPECT_TRUE(WaitUntil([&] { return wxTopLevelWindows.Find(frame.frame) == nullptr; }));
}

// Each page shows every control whole, at the size the toolkit draws it.
TEST(DataSearch, TheFindDialogShowsEveryPageWhole)
{
    TestServer server;
    server.AppendData(0, 'a', 1000);
    DataFrame frame(server, {"-s", "0", "-m", "2"});
    Menu(frame, dv::kFind);
    FindExDialog* dialog = frame->GetFindDialog();
    ASSERT_NE(dialog, nullptr);
    auto* book = static_cast<wxNotebook*>(dialog->FindWindow(FindExDialog::kNotebookId));
    const char* shots[] = {"find-dialog-pattern-page", "find-dialog-delay-page", "find-dialog-errors-page"};
    // Each page starts with what it searches for.
    const char* headings[] = {"Searching for a special pattern with\nregular expressions",
                              "Search for a given time delay between\ntwo data events",
                              "Search for one of the following errors."};
    for (std::size_t page = 0; page < book->GetPageCount(); ++page) {
        book->SetSelection(page);
        SettleWindows();
        wxWindow* panel = book->GetPage(page);
        ASSERT_FALSE(panel->GetChildren().empty());
        EXPECT_EQ(panel->GetChildren().front()->GetLabel(), headings[page]) << "page " << page;
        const wxRect inside(wxPoint(0, 0), panel->GetClientSize());
        for (wxWindow* child : panel->GetChildren()) {
            EXPECT_TRUE(inside.Contains(child->GetRect()))
                << "page " << page << ": " << child->GetLabel() << " at " << child->GetRect().x << ","
                << child->GetRect().y << " " << child->GetRect().width << "x" << child->GetRect().height << " in "
                << inside.width << "x" << inside.height;
            EXPECT_GE(child->GetSize().x, child->GetBestSize().x) << "page " << page << ": " << child->GetLabel();
            EXPECT_GE(child->GetSize().y, child->GetBestSize().y) << "page " << page << ": " << child->GetLabel();
        }
        Shot(shots[page]);
    }
}

// The message under the progress speaks of its own page's search; Enter in the
// pattern field runs Start.
TEST(DataSearch, APatternErrorStaysOnItsPageAndEnterStartsTheSearch)
{
    TestServer server;
    for (int i = 0; i < 100; ++i)
        server.AppendData(0, static_cast<std::uint16_t>("xyAB"[i % 4]), 1000u + 1000u * static_cast<std::uint64_t>(i));
    DataFrame frame(server, {"-s", "0", "-m", "0"});
    Menu(frame, dv::kFind);
    FindExDialog* dialog = frame->GetFindDialog();
    ASSERT_NE(dialog, nullptr);
    auto* book = static_cast<wxNotebook*>(dialog->FindWindow(FindExDialog::kNotebookId));
    auto* pattern = static_cast<wxTextCtrl*>(dialog->FindWindow(FindExDialog::kPatternId));
    const auto shown = [&] { return dialog->FindWindow(FindExDialog::kMessageId)->GetLabel(); };

    SetPattern(dialog, "AB\\");
    Press(dialog, FindExDialog::kStartId);
    const wxString error = dialog->GetMessage();
    ASSERT_TRUE(error.StartsWith("Character 3")) << error;
    struct Step {
        int page;
        bool errorShown;
    };
    const Step steps[] = {{FindExDialog::kErrorsPage, false},
                          {FindExDialog::kDelayPage, false},
                          {FindExDialog::kPatternPage, true},
                          {FindExDialog::kErrorsPage, false}};
    for (const Step& step : steps) {
        book->SetSelection(static_cast<std::size_t>(step.page));
        ProcessEvents();
        EXPECT_EQ(shown(), step.errorShown ? error : wxString()) << "page " << step.page;
        if (&step == &steps[0]) {
            SettleWindows();
            Shot("find-dialog-errors-page-after-a-pattern-error");
        }
    }
    // The errors page's own message stays there, not on the pattern page.
    Press(dialog, FindExDialog::kStartId);
    ASSERT_TRUE(WaitForSearchEnd(frame, dialog));
    ProcessEvents();
    EXPECT_EQ(shown(), "Not found.");
    book->SetSelection(FindExDialog::kPatternPage);
    ProcessEvents();
    EXPECT_EQ(shown(), "");

    // Enter, typed into the pattern field: the search runs and finds the pattern.
    SetPattern(dialog, "AB");
    dialog->Raise();
    pattern->SetFocus();
    ASSERT_TRUE(WaitUntil([&] { return wxWindow::FindFocus() == pattern; }));
    wxUIActionSimulator keys;
    keys.Char(WXK_RETURN);
    ASSERT_TRUE(WaitUntil([&] { return dialog->MatchCount() == 1 && !dialog->IsSearching(); }));
    EXPECT_EQ(CursorAddress(frame), 2u);
    EXPECT_EQ(pattern->GetBackgroundColour(), *wxWHITE);
    EXPECT_EQ(shown(), "");
}
