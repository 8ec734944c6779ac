// The event view's search and CSV export in this process over the test
// server, driven through the "Level Finder" and the CSV dialog as a user
// drives them: rules typed, Start, Next, Prev and Abort pressed, a record
// reset and a close while a search runs; rows selected and exported.
#include "libqvxcommon/testing/CsvReadBack.h"
#include "libqvxcommon/testing/GuiTest.h"
#include "libqvxcommon/testing/TempFolder.h"
#include "viewer/frame/core/ViewLanguage.h"
#include "viewer/frame/gui/wxCSVDialog.h"
#include "viewer/frame/testing/TestServer.h"
#include "views/event/app/AppFrame.h"
#include "views/event/app/FindExDialog.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/gauge.h>
#include <wx/listbox.h>
#include <wx/menu.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <fstream>
#include <sstream>

using namespace qvx::guitest;
using namespace qvx::app::eventview;
using qvx::common::LogEvent;
using qvx::testing::TestServer;

namespace {

// Each test fills a record in a TestServer and opens an AppFrame on it through SearchFrame, then
// sends commands, button events and mouse clicks straight to the window handlers. A search runs in
// the background and reports through the event loop, so a test has to pump events until both the
// frame and the finder are idle before it reads the cursor, the history or the gauge. Press alone
// serves clicks that start no search or whose running search is itself under test. The server is
// declared before the frame, so it outlives the frame that reads its record.
struct SearchFrame {
    qvx::app::ViewStartup startup;
    AppFrame* frame;

    explicit SearchFrame(TestServer& server)
    {
        startup.serverPid = static_cast<std::int32_t>(server.Pid());
        // Mode 0 keeps the rows where they are while the record grows, so appended events move
        // neither the cursor nor the top row.
        startup.arguments.Set("-s", "0");
        // The frame is deleted through Destroy, as wx top-level windows are, hence the plain
        // pointer. It gets the address of startup, a member here, which stays valid until after
        // the destructor body has run.
        frame = new AppFrame(&startup, " QVX Logmonitor", wxPoint(20, 20), wxSize(900, 500));
        frame->Show();
        SettleWindows();
    }
    ~SearchFrame()
    {
        // The pointer is looked up in wx's window list and not dereferenced, because the frame may
        // have gone already. Destroy puts off the deletion to idle time; ProcessEvents lets it
        // happen while startup and the server still exist.
        if (wxTopLevelWindows.Find(frame)) {
            frame->Destroy();
            ProcessEvents();
        }
    }
    AppFrame* operator->() const { return frame; }
    void Command(int id) const
    {
        // The command goes to the frame's handler directly and is handled before this returns; no
        // menu opens.
        wxCommandEvent command(wxEVT_MENU, id);
        frame->GetEventHandler()->ProcessEvent(command);
    }
    void ClickRow(int pageRow, int modifiers = 0) const
    {
        // Rows are taken as 20 pixels high: page row 3 gives y = 65, inside 60 to 79. The row
        // counts from the top of the page, so it equals the record's row while the view stands at
        // row 0.
        SendMouse(frame->Report()->List(), wxEVT_LEFT_DOWN, wxPoint(150, pageRow * 20 + 5), modifiers);
        ProcessEvents();
    }
};

void Press(wxWindow* dialog, int id)
{
    wxWindow* button = dialog->FindWindow(id);
    ASSERT_NE(button, nullptr) << id;
    // An event sent directly would reach the handler of a disabled button too, so the enabled
    // state is checked here, as a real click would be held back. A failed ASSERT leaves Press but
    // not the calling test.
    ASSERT_TRUE(button->IsEnabled()) << "button " << id << " is disabled";
    wxCommandEvent click(wxEVT_BUTTON, id);
    click.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(click);
}

// Presses a button of the finder and waits for the search it may start.
void PressAndWait(SearchFrame& frame, int id)
{
    Press(frame->Finder(), id);
    // The frame and the finder each keep their own searching state, and both must be down before
    // results are read. A click that only steps through the history passes at once.
    ASSERT_TRUE(WaitUntil([&] { return !frame->IsSearching() && !frame->Finder()->IsSearching(); }));
    ProcessEvents();
}

int Gauge(SearchFrame& frame)
{
    return wxStaticCast(frame->Finder()->FindWindow(FindExDialog::kGauge), wxGauge)->GetValue();
}

// A, B, A, B, A: bytes 0x01 on A, 0x02 on B.
void AppendPattern(TestServer& server)
{
    // The low bit of i chooses both side and byte: i = 0 gives 0x01 on A at time 1000, i = 3 gives
    // 0x02 on B at time 4000. Row numbers equal i.
    for (int i = 0; i < 5; ++i)
        server.AppendData(i & 1, static_cast<std::uint16_t>((i & 1) + 1), 1000 * (i + 1));
}

// Reads in binary mode so the bytes compare exactly; a file that can't be opened gives an empty
// string.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

TEST(EventSearch, StartNextAndPrevWalkTheMatchesOfEachRule)
{
    TestServer server;
    AppendPattern(server);
    SearchFrame frame(server);
    // Rows arrive through the event loop, so the searches wait until all five are there.
    ASSERT_TRUE(WaitUntil([&] { return frame->Report()->GetItemCount() == 5; }));
    frame.Command(kFind);
    FindExDialog* finder = frame->Finder();
    ASSERT_TRUE(finder->IsShown());
    EXPECT_EQ(finder->GetTitle(), "Level Finder");

    struct Case {
        const char* rule;
        std::vector<int> rows; // Start, then Next until the search finds nothing more
    };
    // Rows are where a match ends. For the three-line rule, A, B, A at rows 0, 1, 2 ends at 2;
    // Next takes row 2 as the new first line and ends at 4. In the OR rule $07 does not occur, so
    // only the B events at 1 and 3 match.
    const Case cases[] = {
        {"A=$01", {0, 2, 4}},
        // One event completes both lines: Next must not find it again forever.
        {"A=$01\nA=*", {0, 2, 4}},
        // Lines that begin with a tab are lines: Next starts at the match, which begins the next one.
        {"A=*\n\tB=*\n\tA=*", {2, 4}},
        {"OR: B=$02 A=$07", {1, 3}},
    };
    // One finder serves all the rules, so Start must empty the history: if it did not, the second
    // rule would end with six matches instead of three.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        finder->SetRuleText(c.rule);
        PressAndWait(frame, FindExDialog::kStart);
        // Counts from 1 because Start has already found the first row.
        for (std::size_t i = 1; i < c.rows.size(); ++i)
            PressAndWait(frame, FindExDialog::kNext);
        ASSERT_EQ(finder->History().Size(), c.rows.size());
        EXPECT_EQ(frame->Report()->GetCursor(), c.rows.back());
        // This Next runs to the end of the record: the gauge fills, but no match is added.
        PressAndWait(frame, FindExDialog::kNext);
        EXPECT_EQ(finder->History().Size(), c.rows.size()) << "nothing after the last match";
        EXPECT_EQ(Gauge(frame), 100);
        EXPECT_EQ(frame->FindRule(), c.rule) << "the rule that parsed is kept";
    }

    // The history: Prev and Next step through the matches without a search.
    finder->SetRuleText("A=$01");
    PressAndWait(frame, FindExDialog::kStart);
    PressAndWait(frame, FindExDialog::kNext);
    PressAndWait(frame, FindExDialog::kNext);
    Press(finder, FindExDialog::kPrev);
    // Checked without waiting, right after the click: the step back is done within the click
    // itself.
    EXPECT_FALSE(frame->IsSearching());
    EXPECT_EQ(frame->Report()->GetCursor(), 2);
    // Row 2 of 5 events: 2 * 100 / 5 = 40.
    EXPECT_EQ(Gauge(frame), 40) << "the match's share of the record";
    Press(finder, FindExDialog::kPrev);
    EXPECT_EQ(frame->Report()->GetCursor(), 0);
    // At the first match there is nothing to step back to.
    EXPECT_FALSE(finder->FindWindow(FindExDialog::kPrev)->IsEnabled());
    Press(finder, FindExDialog::kNext);
    EXPECT_EQ(frame->Report()->GetCursor(), 2);
    // Stepping moves within the history and keeps the later matches, so all three are still there.
    EXPECT_EQ(finder->History().Size(), 3u);

    // From the cursor: Prev and Next are off, Start searches from the cursor's row.
    frame->Report()->GoToRow(3);
    wxCheckBox* fromCursor = wxStaticCast(finder->FindWindow(FindExDialog::kFromCursor), wxCheckBox);
    // SetValue sends no event in wx, so the checkbox event that the dialog reacts to is sent by
    // hand.
    fromCursor->SetValue(true);
    wxCommandEvent checked(wxEVT_CHECKBOX, FindExDialog::kFromCursor);
    checked.SetInt(1);
    fromCursor->GetEventHandler()->ProcessEvent(checked);
    EXPECT_FALSE(finder->FindWindow(FindExDialog::kNext)->IsEnabled());
    PressAndWait(frame, FindExDialog::kStart);
    // Row 3 holds a B event, so the first A=$01 at or after it is row 4.
    EXPECT_EQ(frame->Report()->GetCursor(), 4);
    fromCursor->SetValue(false);
    fromCursor->GetEventHandler()->ProcessEvent(checked);

    // Escape hides the dialog and gives the find tool back.
    Press(finder, FindExDialog::kClose);
    EXPECT_FALSE(finder->IsShown());
}

TEST(EventSearch, ABadRuleIsMarkedAndStartsNoSearch)
{
    TestServer server;
    AppendPattern(server);
    SearchFrame frame(server);
    frame.Command(kFind);
    FindExDialog* finder = frame->Finder();
    finder->SetRuleText("A=$01 watch.start\nRTS=high\nA=$4G watch.time<1.1234567");
    Press(finder, FindExDialog::kStart);
    EXPECT_FALSE(frame->IsSearching());
    auto* rule = wxStaticCast(finder->FindWindow(FindExDialog::kRuleText), wxTextCtrl);
    EXPECT_EQ(rule->GetBackgroundColour(), FindExDialog::kErrorColour);
    EXPECT_TRUE(frame->FindRule().empty()) << "a rule that does not parse is not kept";
    // Start stays enabled so that the text can be corrected and tried again.
    EXPECT_TRUE(finder->FindWindow(FindExDialog::kStart)->IsEnabled());
    EXPECT_TRUE(finder->GetMessage().StartsWith("Line 3: \"A=$4G\" is no condition.")) << finder->GetMessage();
    finder->Raise();
    SettleWindows();
    EXPECT_FALSE(CaptureScreen("level-finder-bad-rule").empty());

    // The next Start clears the mark and the message first, also behind the text.
    finder->SetRuleText("RTS=high");
    PressAndWait(frame, FindExDialog::kStart);
    EXPECT_NE(rule->GetBackgroundColour(), FindExDialog::kErrorColour);
    // The colour lives in two places, the control's background and the style of each character;
    // clearing one leaves the other. Position 1 lies inside the new text, and its style may carry
    // no background at all, which is tested first.
    wxTextAttr style;
    ASSERT_TRUE(rule->GetStyle(1, style));
    EXPECT_FALSE(style.HasBackgroundColour() && style.GetBackgroundColour() == FindExDialog::kErrorColour)
        << "the characters keep the error colour";
    // A rule is kept because it parses, whether or not it finds something.
    EXPECT_EQ(frame->FindRule(), "RTS=high");
    // No line state in the record: the search says it found nothing.
    EXPECT_EQ(finder->GetMessage(), "Not found.");
    SettleWindows();
    EXPECT_FALSE(CaptureScreen("level-finder-not-found").empty());

    // A match clears the message.
    finder->SetRuleText("A=$01");
    PressAndWait(frame, FindExDialog::kStart);
    EXPECT_EQ(finder->GetMessage(), "");
    EXPECT_EQ(finder->History().Size(), 1u);

    // Opened again after a bad rule, the dialog shows the last good rule: the bad
    // rule's mark and message went with its text.
    finder->SetRuleText("A=$4G");
    Press(finder, FindExDialog::kStart);
    ASSERT_EQ(rule->GetBackgroundColour(), FindExDialog::kErrorColour);
    ASSERT_TRUE(rule->GetStyle(1, style));
    EXPECT_EQ(style.GetBackgroundColour(), FindExDialog::kErrorColour) << "a mark after a clear marks the text too";
    // The find command refills the text from the frame's kept rule, A=$01, since A=$4G did not
    // parse and so did not replace it.
    frame.Command(kFind);
    EXPECT_EQ(finder->GetRuleText(), "A=$01");
    EXPECT_NE(rule->GetBackgroundColour(), FindExDialog::kErrorColour);
    EXPECT_EQ(finder->GetMessage(), "");
}

TEST(EventSearch, AbortAResetOrACloseEndTheSearchAndItsThread)
{
    TestServer server;
    // Every event is byte 7 on A, so a search for $55 has to go through all 60000 events without a
    // match, which leaves time to act while it runs.
    for (int i = 0; i < 60000; ++i)
        server.AppendData(0, 7, 1000 * (i + 1));
    {
        // The inner scope makes the frame go at its closing brace, with the last search still
        // running and the server still there.
        SearchFrame frame(server);
        ASSERT_TRUE(WaitUntil([&] { return frame->Report()->GetItemCount() == 60000; }));
        frame.Command(kFind);
        FindExDialog* finder = frame->Finder();
        finder->SetRuleText("A=$55");
        Press(finder, FindExDialog::kStart);
        EXPECT_TRUE(finder->IsSearching());
        // While it searches only Abort is offered; a close request is refused.
        EXPECT_FALSE(finder->FindWindow(FindExDialog::kStart)->IsEnabled());
        EXPECT_FALSE(finder->FindWindow(FindExDialog::kClose)->IsEnabled());
        wxCloseEvent close(wxEVT_CLOSE_WINDOW);
        // A close that may be vetoed, as one from the user is, lets the dialog refuse it.
        close.SetCanVeto(true);
        finder->GetEventHandler()->ProcessEvent(close);
        EXPECT_TRUE(finder->IsShown());
        Press(finder, FindExDialog::kAbort);
        // Abort asks the search to stop; the finder reports the end later, through the event loop.
        ASSERT_TRUE(WaitUntil([&] { return !finder->IsSearching(); }));
        EXPECT_FALSE(frame->IsSearching());
        EXPECT_TRUE(finder->History().Empty());
        EXPECT_EQ(Gauge(frame), 100);

        // A record reset ends a search, and the matches of the old record go.
        finder->SetRuleText("A=$07");
        PressAndWait(frame, FindExDialog::kStart);
        // One match is put into the history first, so that its emptying by the reset can be seen.
        ASSERT_EQ(finder->History().Size(), 1u);
        finder->SetRuleText("A=$55");
        Press(finder, FindExDialog::kStart);
        server.ResetRecord();
        ASSERT_TRUE(WaitUntil([&] { return frame->Report()->GetItemCount() == 0; }));
        // No further wait: by the time the rows are gone, the search must have ended in both
        // places.
        EXPECT_FALSE(frame->IsSearching());
        EXPECT_FALSE(finder->IsSearching());
        EXPECT_TRUE(finder->History().Empty());
        // Fills the record again so that the next Start, still with A=$55 in the text, has a long
        // search to be interrupted in.
        for (int i = 0; i < 60000; ++i)
            server.AppendData(0, 7, 1000 * (i + 1));
        ASSERT_TRUE(WaitUntil([&] { return frame->Report()->GetItemCount() == 60000; }));

        // The frame goes while its search runs: the thread is stopped and joined first.
        Press(finder, FindExDialog::kStart);
    }
    // Handles what was still queued when the frame went, so an event that reached for the dead
    // frame would show up in this test.
    ProcessEvents();
}

TEST(EventSearch, ExportThroughTheCsvDialogRemembersColumnsAndFile)
{
    TestServer server;
    // A name with a quote and a comma needs escaping in CSV, both as part of a column title and
    // inside a cell.
    server.SetSignalName(0, "D\"C,D");
    AppendPattern(server);
    server.AppendData(1, 0x22, 6000); // a quote on B
    SearchFrame frame(server);
    ASSERT_TRUE(WaitUntil([&] { return frame->Report()->GetItemCount() == 6; }));
    qvx::testsupport::TempFolder folder;
    const wxString path = wxString::FromUTF8(folder.File("rows.csv"));
    frame.ClickRow(5);
    // Extends the selection from row 5 up to row 3: three rows, which with the header make the
    // four lines read back.
    frame.ClickRow(3, wxMOD_SHIFT); // bottom up

    {
        // Must exist before the export opens its dialog; it answers modal dialogs in the order the
        // answers were given.
        ModalDialogAnswerer answers;
        answers.Answer([&](wxDialog* d) {
            auto* dialog = wxStaticCast(d, qvx::app::wxCSVDialog);
            EXPECT_EQ(dialog->Lists().Available().size(), 19u);
            EXPECT_TRUE(dialog->GetFileName().EndsWith("/log.csv")) << "on the desktop at first";
            dialog->SetExportItems({"Number", "Alteration", "*D\"C,D", "SignalLevels"});
            dialog->SetFileName(path);
            // Shown just for the picture and hidden again before the answer ends the dialog.
            dialog->Show();
            SettleWindows();
            EXPECT_FALSE(CaptureScreen("event-csv-dialog").empty());
            dialog->Hide();
            return wxID_OK;
        });
        frame->ExportSelection();
        // One dialog seen means that no error message followed the export.
        EXPECT_EQ(answers.Seen().size(), 1u);
    }
    std::string error;
    const auto rows = qvx::testsupport::ReadCsvWithPython(path.utf8_string(), &error);
    ASSERT_TRUE(rows.has_value()) << error;
    ASSERT_EQ(rows->size(), 4u);
    EXPECT_EQ((*rows)[0], (std::vector<std::string>{"Number", "Alteration", "*D\"C,D", "SignalLevels"}));
    // Rows are written in record order although they were selected from the bottom up, and Number
    // counts from 0.
    EXPECT_EQ((*rows)[1][0], "3");
    EXPECT_EQ((*rows)[1][1], "2 0x02 'STX' ");
    EXPECT_EQ((*rows)[2][0], "4");
    EXPECT_EQ((*rows)[3][1], "34 0x22 '\"' ");
    // The events carry no line state, so all eight signals read "--". The first name has a comma
    // of its own, so splitting this cell at commas would give nine parts.
    EXPECT_EQ((*rows)[3][3], "--D\"C,D,--TxD,--RxD,--DSR,--DTR,--CTS,--RTS,--RI");
    EXPECT_EQ(frame->CsvFileName(), path);

    // The next export offers what was chosen; Abort writes nothing.
    const std::string before = ReadFile(path.utf8_string());
    {
        ModalDialogAnswerer answers;
        answers.Answer([&](wxDialog* d) {
            auto* dialog = wxStaticCast(d, qvx::app::wxCSVDialog);
            EXPECT_EQ(dialog->GetFileName(), path);
            EXPECT_EQ(dialog->GetExportItems(),
                      (std::vector<wxString>{"Number", "Alteration", "*D\"C,D", "SignalLevels"}));
            return wxID_CANCEL;
        });
        frame->ExportSelection();
    }
    EXPECT_EQ(ReadFile(path.utf8_string()), before);

    // A file that cannot be written is told, and the remembered file stays.
    {
        ModalDialogAnswerer answers;
        answers.Answer([&](wxDialog* d) {
            // The folder "gone" is not created, so the file can't be opened for writing.
            wxStaticCast(d, qvx::app::wxCSVDialog)->SetFileName(folder.File("gone/x.csv"));
            return wxID_OK;
        });
        // The second answer closes the error message that follows the CSV dialog.
        answers.Answer(wxID_OK);
        frame->ExportSelection();
        ASSERT_EQ(answers.Seen().size(), 2u);
        EXPECT_EQ(answers.Seen()[1].message, "Cannot open/write file");
        EXPECT_EQ(answers.Seen()[1].title, "Error");
    }
    // The file name is remembered after a successful write, not when the dialog is confirmed.
    EXPECT_EQ(frame->CsvFileName(), path);
}

TEST(EventSearch, GermanTextsInTheFinderTheCsvDialogAndTheExportMessages)
{
    TestServer server;
    AppendPattern(server);
    // The texts are loaded for the whole process and must be in place before the frame builds its
    // menus and dialogs.
    ASSERT_TRUE(qvx::app::LoadViewTexts(true));
    {
        SearchFrame frame(server);
        ASSERT_TRUE(WaitUntil([&] { return frame->Report()->GetItemCount() == 5; }));
        wxMenuBar* bar = frame->GetMenuBar();
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->FindItem(kFind)->GetItemLabel().utf8_string(), "&Suchen...\tCtrl+F");
        EXPECT_EQ(bar->FindItem(kExportCsv)->GetItemLabel().utf8_string(), "Auswahl als CSV &exportieren...\tCtrl+E");

        frame.Command(kFind);
        FindExDialog* finder = frame->Finder();
        EXPECT_EQ(finder->GetTitle().utf8_string(), "Pegelsuche");
        struct Label {
            int id;
            const char* text;
        };
        // The split literals are needed: a hex escape takes every hex digit that follows, so
        // "\xBC" directly before "ck" would swallow the c, and "\x9F" before "en" the e.
        const Label labels[] = {
            {FindExDialog::kStart, "&Start"},
            {FindExDialog::kPrev,
             "&Zur\xC3\xBC"
             "ck"},
            {FindExDialog::kNext, "&Weiter"},
            {FindExDialog::kAbort, "&Abbrechen"},
            {FindExDialog::kClose,
             "Schlie\xC3\x9F"
             "en"},
            {FindExDialog::kHelp, "Hilfe"},
            {FindExDialog::kFromCursor, "Suche an der Cursorposition beginnen"},
        };
        for (const Label& label : labels)
            EXPECT_EQ(finder->FindWindow(label.id)->GetLabel().utf8_string(), label.text) << label.id;
        finder->SetRuleText("A=$01\nOR: B=* RTS=high");
        finder->Raise();
        SettleWindows();
        EXPECT_FALSE(CaptureScreen("level-finder-german").empty());
        finder->Hide();

        qvx::testsupport::TempFolder folder;
        const wxString path = wxString::FromUTF8(folder.File("zeilen.csv"));
        frame.ClickRow(0);
        frame.ClickRow(1, wxMOD_SHIFT);
        {
            ModalDialogAnswerer answers;
            answers.Answer([&](wxDialog* d) {
                auto* dialog = wxStaticCast(d, qvx::app::wxCSVDialog);
                EXPECT_EQ(dialog->GetTitle().utf8_string(), "Als CSV exportieren ...");
                const auto& available = dialog->Lists().Available();
                EXPECT_NE(std::find(available.begin(), available.end(), wxString::FromUTF8("\xC3\x84nderung")),
                          available.end());
                // Columns are chosen by their titles in the loaded language, so the English names
                // would not do here.
                dialog->SetExportItems({"Nummer", wxString::FromUTF8("\xC3\x84nderung")});
                dialog->SetFileName(path);
                dialog->Show();
                SettleWindows();
                EXPECT_FALSE(CaptureScreen("event-csv-dialog-german").empty());
                dialog->Hide();
                return wxID_OK;
            });
            frame->ExportSelection();
        }
        std::string error;
        const auto rows = qvx::testsupport::ReadCsvWithPython(path.utf8_string(), &error);
        ASSERT_TRUE(rows.has_value()) << error;
        // The header and the two selected rows, 0 and 1.
        ASSERT_EQ(rows->size(), 3u);
        EXPECT_EQ((*rows)[0], (std::vector<std::string>{"Nummer", "\xC3\x84nderung"}));
        EXPECT_EQ((*rows)[2][0], "1") << "the German titles choose the columns";

        // A file that cannot be written is told in German.
        ModalDialogAnswerer answers;
        answers.Answer([&](wxDialog* d) {
            wxStaticCast(d, qvx::app::wxCSVDialog)->SetFileName(folder.File("weg/x.csv"));
            return wxID_OK;
        });
        answers.Answer(wxID_OK);
        frame->ExportSelection();
        ASSERT_EQ(answers.Seen().size(), 2u);
        EXPECT_EQ(answers.Seen()[1].message.utf8_string(),
                  "Die Datei kann nicht ge\xC3\xB6"
                  "ffnet oder geschrieben werden");
        EXPECT_EQ(answers.Seen()[1].title, "Fehler");
    }
    // Puts the English texts back for later tests in this process, after the German frame has gone
    // with its scope.
    ASSERT_TRUE(qvx::app::LoadViewTexts(false));
}
