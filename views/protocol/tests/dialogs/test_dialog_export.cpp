// The telegram export dialog: the field list from the template and the prefix, the
// choices that come back with the next dialog, the file name that follows the format,
// and the two messages of OK (no field; a file that exists) with the file chooser
// answered by the test.
#include "DialogTestSupport.h"
#include "libqvxcommon/gui/FileNamePrompt.h"
#include "libqvxcommon/testing/GuiTest.h"
#include "libqvxcommon/testing/TempFolder.h"
#include "viewer/frame/gui/QvxFrame.h"
#include "views/protocol/core/TelegramExport.h"
#include "views/protocol/gui/TelegramExportDialog.h"

#include <gtest/gtest.h>
#include <wx/msgdlg.h>

using namespace qvx::protocol;
using namespace qvx::protocol::testing;
using namespace qvx::guitest;

namespace {

// Addr is set twice to show that a repeated caption is listed once, and the last caption holds the
// single Latin-1 byte 0xE4, which is not valid UTF-8 by itself.
const std::string kTemplate = "function out()\n"
                              "  local a = box.text(\"\")  a.caption = \"Addr\"\n"
                              "  local f = box.text(\"\")  f.caption = \"Func\"\n"
                              "  local c = box.text(\"\")  c.caption = \"CRC \xe4\"\n"
                              "  a.caption = \"Addr\"\n"
                              "end\n";

// Runs the dialog without a modal loop under a frame that collects the help commands. The file
// chooser is replaced by a function that records its request and answers with the name in chosen,
// so no test waits for a user.
class Export : public ::testing::Test {
protected:
    void SetUp() override
    {
        wxTheApp->SetTopWindow(top_.Get());
        top_->Bind(
            wxEVT_MENU, [this](wxCommandEvent& e) { help.push_back(e.GetString()); }, qvx::app::QvxFrame::kHelpCommand);
        // The state is static and outlives a dialog, so the choices of one test would show up in
        // the next. It starts from the remembered values, with the file moved to the test's own
        // folder.
        ExportDialog::State() = ExportDialog::Remembered();
        ExportDialog::State().exportFile = wxString::FromUTF8(folder_.File("telegrams.csv"));
        qvx::common::SetFileNamePicker([this](const qvx::common::FileNameRequest& request) {
            requests.push_back(request);
            return chosen;
        });
    }
    void TearDown() override
    {
        // The picker captured this fixture, so it must be gone before the fixture is.
        qvx::common::SetFileNamePicker({});
        wxTheApp->SetTopWindow(nullptr);
    }

    std::vector<wxString> Items(const ExportDialog& dialog) const
    {
        std::vector<wxString> items;
        for (unsigned i = 0; i < dialog.FieldList()->GetCount(); ++i)
            items.push_back(dialog.FieldList()->GetString(i));
        return items;
    }

    void ChooseFormat(ExportDialog& dialog, int format)
    {
        // SetSelection sends no event in wxWidgets, so the event that a user's click would cause
        // is made by hand after it.
        dialog.FormatBox()->SetSelection(format);
        wxCommandEvent chosen(wxEVT_RADIOBOX, dialog.FormatBox()->GetId());
        chosen.SetEventObject(dialog.FormatBox());
        chosen.SetInt(format);
        dialog.FormatBox()->GetEventHandler()->ProcessEvent(chosen);
    }

    qvx::testsupport::TempFolder folder_{"protocol-export-dialog"};
    TestFrame top_{"protocol", wxSize(200, 100)};
    std::vector<wxString> help;
    std::vector<qvx::common::FileNameRequest> requests;
    // The chooser's next answer; an empty name stands for a cancelled chooser.
    wxString chosen;
};

} // namespace

TEST_F(Export, TheListHoldsThePrefixFieldsAndTheTemplatesCaptions)
{
    // TitleFor takes 0-based rows and shows 1-based numbers, so {2, 6} reads 3...7 and an equal
    // pair gives the singular form.
    ExportDialog dialog(top_.Get(), wxID_ANY, ExportDialog::TitleFor({2, 6}), kTemplate,
                        kPrefixNumber | kPrefixDistance);
    EXPECT_EQ(dialog.GetTitle(), "Export telegrams 3...7");
    EXPECT_EQ(ExportDialog::TitleFor({4, 4}), "Export telegram 5");
    EXPECT_EQ(Items(dialog),
              (std::vector<wxString>{"Number", "Distance(s)", "Addr", "Func", wxString::FromUTF8("CRC \xc3\xa4")}))
        << "a Latin-1 caption shows as its letter";
    Open(dialog);
    EXPECT_EQ(dialog.PathField()->GetValue(), wxString::FromUTF8(folder_.File("telegrams.csv")));
    Shot("export");

    Press(dialog.SelectAllButton());
    for (unsigned i = 0; i < 5; ++i)
        EXPECT_TRUE(dialog.FieldList()->IsChecked(i));
    // Takes out Distance(s), so four of the five fields must come back and their order must still
    // be that of the list.
    dialog.FieldList()->Check(1, false);
    // The answerer has to exist before the click, else a message box would wait for a user. It
    // gets no answer because none should be needed: telegrams.csv is not in the folder.
    ModalDialogAnswerer answers;
    Press(dialog.FindWindow(wxID_OK));
    EXPECT_TRUE(answers.Seen().empty()) << "no question about a new file";
    EXPECT_EQ(dialog.GetReturnCode(), wxID_OK);
    EXPECT_EQ(dialog.GetSelectedFields(), (std::vector<std::string>{"Number", "Addr", "Func", "CRC \xe4"}))
        << "the template's own bytes, in list order";

    // OK has closed the dialog but not destroyed it, so its controls can still be driven.
    Press(dialog.UnselectAllButton());
    for (unsigned i = 0; i < 5; ++i)
        EXPECT_FALSE(dialog.FieldList()->IsChecked(i));
    Press(dialog.FindWindow(wxID_HELP));
    EXPECT_EQ(help, std::vector<wxString>{"\"Protocol View - Export Telegrams\""});
    dialog.Hide();
}

TEST_F(Export, OkWithoutAFieldSaysSoAndStaysOpen)
{
    // With neither captions nor prefix bits the list is empty, so no tick could satisfy OK.
    ExportDialog dialog(top_.Get(), wxID_ANY, "Export", "", 0);
    EXPECT_EQ(dialog.FieldList()->GetCount(), 0u) << "no template, no prefix";
    Open(dialog);
    ModalDialogAnswerer answers;
    answers.Answer(wxID_OK);
    Press(dialog.FindWindow(wxID_OK));
    ASSERT_EQ(answers.Seen().size(), 1u);
    EXPECT_EQ(answers.Seen()[0].title, "No export fields selected");
    EXPECT_EQ(answers.Seen()[0].message, "You must at least select one field for export");
    EXPECT_TRUE(dialog.IsShown());
    // A dialog that stays open must not carry the return code of success either.
    EXPECT_NE(dialog.GetReturnCode(), wxID_OK);
    dialog.Hide();
}

TEST_F(Export, TheFileFollowsTheFormatAndOneQuestionComesWithOk)
{
    ExportDialog dialog(top_.Get(), wxID_ANY, "Export", kTemplate, 0);
    Open(dialog);
    // Format 1 turns telegrams.csv into telegrams.html: the extension changes while folder and
    // base name stay.
    ChooseFormat(dialog, 1);
    EXPECT_EQ(dialog.PathField()->GetValue(), wxString::FromUTF8(folder_.File("telegrams.html")));
    EXPECT_EQ(ExportDialog::State().format, 1) << "stored at once";

    // The chooser's name gets the format's extension before anyone asks about it.
    qvx::testsupport::WriteFile(folder_.File("data.html"), "old");
    // The name ends in .xls on purpose. It becomes data.html, which exists already, yet choosing
    // it must raise no question; that comes with OK.
    chosen = wxString::FromUTF8(folder_.File("data.xls"));
    Press(dialog.FileButton());
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].wildcard, "HTML files (*.html)|*.html");
    EXPECT_EQ(requests[0].name, "telegrams.html");
    EXPECT_EQ(dialog.PathField()->GetValue(), wxString::FromUTF8(folder_.File("data.html")));
    EXPECT_EQ(dialog.GetExportFile(), wxString::FromUTF8(folder_.File("data.html")));

    chosen.clear();
    Press(dialog.FileButton());
    EXPECT_EQ(dialog.GetExportFile(), wxString::FromUTF8(folder_.File("data.html"))) << "cancelling keeps the file";

    // Without a ticked field OK would stop at the message about fields and never reach the
    // question about the file.
    dialog.FieldList()->Check(0);
    {
        ModalDialogAnswerer answers;
        long buttons = 0;
        answers.Answer([&buttons](wxDialog* question) {
            // The style is masked down to the button bits, since the icon and other flags of the
            // message box do not matter here.
            if (auto* box = dynamic_cast<wxMessageDialog*>(question))
                buttons = box->GetMessageDialogStyle() & (wxYES_NO | wxOK | wxCANCEL);
            return wxID_NO;
        });
        Press(dialog.FindWindow(wxID_OK));
        ASSERT_EQ(answers.Seen().size(), 1u) << "one question";
        EXPECT_EQ(buttons, wxYES_NO) << "the question is answered with Yes or No";
        EXPECT_EQ(answers.Seen()[0].message, "Do you really want to overwrite the file?");
        EXPECT_EQ(answers.Seen()[0].title, "data.html already exists");
        EXPECT_TRUE(dialog.IsShown()) << "No keeps the dialog open";
    }
    {
        // A new answerer starts with an empty list, so the count of one belongs to this second
        // click alone.
        ModalDialogAnswerer answers;
        answers.Answer(wxID_YES);
        Press(dialog.FindWindow(wxID_OK));
        EXPECT_EQ(answers.Seen().size(), 1u);
        EXPECT_EQ(dialog.GetReturnCode(), wxID_OK);
        EXPECT_FALSE(dialog.IsShown());
    }
    // Yes merely closes the dialog; writing is left to its caller, so the old content must
    // survive.
    EXPECT_EQ(qvx::testsupport::ReadFile(folder_.File("data.html")), "old") << "the dialog writes nothing";
}

TEST_F(Export, ChoicesComeBackWithTheNextDialog)
{
    {
        // The prefix puts Time(s) at index 0, followed by Addr, Func and CRC. Index 2 is therefore
        // Func.
        ExportDialog dialog(top_.Get(), wxID_ANY, "Export", kTemplate, kPrefixTime);
        Open(dialog);
        EXPECT_FALSE(dialog.EmptyBox()->GetValue());
        dialog.FieldList()->Check(0); // Time(s)
        dialog.FieldList()->Check(2); // Func
        // Ticked but never confirmed: field ticks and format are kept at once, the exclusions are
        // not, and this dialog ends without OK.
        dialog.EmptyBox()->SetValue(true);
        ChooseFormat(dialog, 3);
        dialog.Hide(); // cancelled
    }
    EXPECT_FALSE(ExportDialog::State().excludeEmpty) << "the exclusions change only with OK";
    EXPECT_EQ(ExportDialog::State().format, 3);
    {
        // Another template: the ticks come back by name.
        ExportDialog dialog(top_.Get(), wxID_ANY, "Export", "x.caption = \"Func\" y.caption = \"Time(s)\"", 0);
        Open(dialog);
        // The captions are found in the template's text, in the order they stand there. Time(s) is
        // an ordinary caption now and has moved from index 0 to 1, so ticks kept by position would
        // fail here.
        EXPECT_EQ(Items(dialog), (std::vector<wxString>{"Func", "Time(s)"}));
        EXPECT_TRUE(dialog.FieldList()->IsChecked(0));
        EXPECT_TRUE(dialog.FieldList()->IsChecked(1));
        EXPECT_EQ(dialog.FormatBox()->GetSelection(), 3);
        EXPECT_EQ(dialog.PathField()->GetValue(), wxString::FromUTF8(folder_.File("telegrams.tex")));
        dialog.IncompleteBox()->SetValue(true);
        ModalDialogAnswerer answers;
        // This OK stores the exclusions, which the third dialog below then shows.
        Press(dialog.FindWindow(wxID_OK));
        EXPECT_TRUE(dialog.GetExcludeIncomplete());
        EXPECT_FALSE(dialog.GetExcludeEmpty());
        EXPECT_EQ(dialog.GetFormat(), 3);
        dialog.Hide();
    }
    ExportDialog dialog(top_.Get(), wxID_ANY, "Export", "", 0);
    Open(dialog);
    EXPECT_TRUE(dialog.IncompleteBox()->GetValue());
    dialog.Hide();
}
