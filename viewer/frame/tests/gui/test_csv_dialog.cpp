// The CSV export dialog of both views, driven as a user drives it: rows
// selected, arrows pressed, the file browsed for (the name through the
// replaceable picker) and OK pressed inside the dialog's own modal loop.
#include "libqvxcommon/gui/FileNamePrompt.h"
#include "libqvxcommon/testing/GuiTest.h"
#include "libqvxcommon/testing/TempFolder.h"
#include "viewer/frame/gui/wxCSVDialog.h"

#include <gtest/gtest.h>
#include <wx/bmpbuttn.h>
#include <wx/listbox.h>
#include <wx/textctrl.h>

#include <fstream>

using namespace qvx::app;
using namespace qvx::guitest;
using Names = std::vector<wxString>;

namespace {

wxListBox* ListOf(wxDialog& dialog, int id)
{
    return wxStaticCast(dialog.FindWindow(id), wxListBox);
}

// SetSelection changes the row without sending an event, so the listbox event is built and sent by
// hand; without it the dialog would not learn of the choice and its arrows would keep their old
// state.
void SelectRow(wxDialog& dialog, int listId, int row)
{
    wxListBox* list = ListOf(dialog, listId);
    list->SetSelection(row);
    wxCommandEvent event(wxEVT_LISTBOX, listId);
    event.SetInt(row);
    event.SetEventObject(list);
    list->GetEventHandler()->ProcessEvent(event);
}

// An event sent straight to the handler would arrive even at a disabled button, which a user could
// not press, so the enabled state is asserted first. A failed assertion leaves only this function;
// the calling test goes on.
void Press(wxDialog& dialog, int id)
{
    wxWindow* button = dialog.FindWindow(id);
    ASSERT_NE(button, nullptr) << id;
    ASSERT_TRUE(button->IsEnabled()) << "button " << id << " is disabled";
    wxCommandEvent event(wxEVT_BUTTON, id);
    event.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(event);
}

Names Rows(wxDialog& dialog, int listId)
{
    Names rows;
    for (unsigned i = 0; i < ListOf(dialog, listId)->GetCount(); ++i)
        rows.push_back(ListOf(dialog, listId)->GetString(i));
    return rows;
}

// The result follows the order up, down, remove, add: {false, false, false, true} means that only
// add can be pressed.
std::vector<bool> Arrows(wxDialog& dialog)
{
    std::vector<bool> enabled;
    for (int id : {wxCSVDialog::ID_UP, wxCSVDialog::ID_DOWN, wxCSVDialog::ID_REMOVE, wxCSVDialog::ID_ADD})
        enabled.push_back(dialog.FindWindow(id)->IsEnabled());
    return enabled;
}

// Runs `drive` inside the dialog's modal loop; returns what ShowModal returned.
int RunModal(wxCSVDialog& dialog, std::function<void()> drive)
{
    // The call is queued before ShowModal blocks and runs once the modal loop handles pending
    // events. If drive has already ended the dialog, its result stands; otherwise the cancel here
    // keeps ShowModal from waiting forever.
    wxTheApp->CallAfter([&dialog, drive] {
        drive();
        if (dialog.IsModal())
            dialog.EndModal(wxID_CANCEL);
    });
    return dialog.ShowModal();
}

// The picker set in a test captures that test's locals by reference, so it must be cleared on
// every way out, a failed assertion included, before a later test could call it.
struct PickerReset {
    ~PickerReset() { qvx::common::SetFileNamePicker({}); }
};

TEST(CsvDialog, ColumnsAreChosenAndOrderedWithTheArrows)
{
    TestFrame frame("csv", wxSize(300, 200));
    wxCSVDialog dialog(frame.Get());
    EXPECT_EQ(dialog.GetTitle(), "Export as CSV ...");
    // Until items are set, the list holds a selected placeholder row, yet no arrow is enabled for
    // it.
    EXPECT_EQ(Rows(dialog, wxCSVDialog::ID_AVAILABLE), (Names{"A dummy entry"}));
    EXPECT_EQ(ListOf(dialog, wxCSVDialog::ID_AVAILABLE)->GetSelection(), 0);
    EXPECT_TRUE(Rows(dialog, wxCSVDialog::ID_EXPORT).empty());
    EXPECT_EQ(Arrows(dialog), (std::vector<bool>{false, false, false, false}));

    dialog.SetAvailableItems({"Address", "Input", "Value", "Time", "Error"});
    // Names match without regard to case: "time" takes "Time" out of the available list but keeps
    // the spelling given here. "Missing" matches nothing available and is dropped.
    dialog.SetExportItems({"time", "Missing"});
    EXPECT_EQ(Rows(dialog, wxCSVDialog::ID_AVAILABLE), (Names{"Address", "Input", "Value", "Error"}));
    EXPECT_EQ(Rows(dialog, wxCSVDialog::ID_EXPORT), (Names{"time"}));
    dialog.Show();

    SelectRow(dialog, wxCSVDialog::ID_AVAILABLE, 2);
    EXPECT_EQ(Arrows(dialog), (std::vector<bool>{false, false, false, true}));
    Press(dialog, wxCSVDialog::ID_ADD);
    // Value has left the available list, but row 0 is still Address. Added names go to the end,
    // which gives time, Value, Address.
    SelectRow(dialog, wxCSVDialog::ID_AVAILABLE, 0);
    Press(dialog, wxCSVDialog::ID_ADD);
    EXPECT_EQ(Rows(dialog, wxCSVDialog::ID_EXPORT), (Names{"time", "Value", "Address"}));

    // A selection in one list clears the other's. Row 2 is the last, so up and remove are enabled
    // and down is not.
    SelectRow(dialog, wxCSVDialog::ID_EXPORT, 2);
    EXPECT_EQ(ListOf(dialog, wxCSVDialog::ID_AVAILABLE)->GetSelection(), wxNOT_FOUND);
    EXPECT_EQ(Arrows(dialog), (std::vector<bool>{true, false, true, false}));
    // The second press moves the same name only because the selection went along with it: Address
    // goes from row 2 to 1 to 0, and at the top the up arrow is disabled.
    Press(dialog, wxCSVDialog::ID_UP);
    Press(dialog, wxCSVDialog::ID_UP);
    EXPECT_EQ(Rows(dialog, wxCSVDialog::ID_EXPORT), (Names{"Address", "time", "Value"}));
    EXPECT_EQ(ListOf(dialog, wxCSVDialog::ID_EXPORT)->GetSelection(), 0) << "the selection follows the name";
    EXPECT_FALSE(dialog.FindWindow(wxCSVDialog::ID_UP)->IsEnabled());
    Press(dialog, wxCSVDialog::ID_DOWN);
    EXPECT_EQ(dialog.GetExportItems(), (Names{"time", "Address", "Value"}));
    EXPECT_EQ(dialog.FindInExportList("ADDRESS"), 1);

    // Row 0 is time again after the move down. A removed name joins the end of the available list,
    // not its former place between Value and Error.
    SelectRow(dialog, wxCSVDialog::ID_EXPORT, 0);
    Press(dialog, wxCSVDialog::ID_REMOVE);
    EXPECT_EQ(Rows(dialog, wxCSVDialog::ID_AVAILABLE), (Names{"Input", "Error", "time"}));
    dialog.SetFileName("/tmp/export.csv");
    SelectRow(dialog, wxCSVDialog::ID_EXPORT, 1);
    SettleWindows();
    EXPECT_FALSE(CaptureScreen("csv-dialog").empty());
    dialog.Hide();
}

// The first OK finds both the file name and the columns missing and reports them in a single box,
// leaving the dialog open. The second OK, with both filled in, must ask nothing, so exactly one
// box is seen in the whole run.
TEST(CsvDialog, TheDataViewsOkNamesWhatIsMissingInOneBox)
{
    TestFrame frame("csv", wxSize(300, 200));
    wxCSVDialog dialog(frame.Get(), CsvDialogKind::DataView);
    dialog.SetAvailableItems({"Address", "Value"});
    std::vector<SeenDialog> seen;
    const int result = RunModal(dialog, [&] {
        ModalDialogAnswerer answers;
        // The answer is queued before the press because the message box blocks inside Press until
        // it is answered.
        answers.Answer(wxID_OK);
        Press(dialog, wxID_OK);
        // A failure here leaves only the lambda; seen then stays empty and the size check after
        // the modal loop fails as well.
        ASSERT_TRUE(dialog.IsModal()) << "stays open";
        SelectRow(dialog, wxCSVDialog::ID_AVAILABLE, 1);
        Press(dialog, wxCSVDialog::ID_ADD);
        wxStaticCast(dialog.FindWindow(wxCSVDialog::ID_FILE), wxTextCtrl)->SetValue("typed.csv");
        Press(dialog, wxID_OK);
        seen = answers.Seen();
    });
    EXPECT_EQ(result, wxID_OK);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].title, "Incomplete settings");
    EXPECT_EQ(seen[0].message, "You must enter a valid path/filename!\nAnd you must add at least on exported value!");
    EXPECT_EQ(dialog.GetFileName(), "typed.csv");
    EXPECT_EQ(dialog.GetExportItems(), (Names{"Value"}));
}

// All steps share one dialog, so the field carries over from step to step: the cancelled chooser
// is expected to leave the path set by the step before it. No columns are ever added, yet two
// steps are accepted, so this kind of dialog does not insist on them as the data view's does.
TEST(CsvDialog, TheEventViewsFileIsBrowsedForAndReplacedAfterOneQuestion)
{
    TestFrame frame("csv", wxSize(300, 200));
    qvx::testsupport::TempFolder folder;
    const std::string existing = folder.File("old.csv");
    std::ofstream(existing) << "keep";
    PickerReset reset;

    wxCSVDialog dialog(frame.Get(), CsvDialogKind::EventView);
    EXPECT_EQ(Rows(dialog, wxCSVDialog::ID_AVAILABLE), (Names{"DUMMY"}));
    auto* field = wxStaticCast(dialog.FindWindow(wxCSVDialog::ID_FILE), wxTextCtrl);
    EXPECT_FALSE(field->IsEditable());

    struct Step {
        const char* what;
        const char* setField; // typed into the field first (null: left as it is)
        bool browse;
        wxString picked; // what the chooser returns ("" cancelled)
        std::vector<int> answers;
        wxString field;
        bool accepted;
        std::vector<wxString> titles;
    };
    const wxString old = wxString::FromUTF8(existing);
    const wxString fresh = wxString::FromUTF8(folder.File("new"));
    // The steps hold a bare pointer into this string, so it must outlive the array.
    const std::string oldText = existing;
    // The third and fourth steps name the same existing file. Set directly, it makes OK ask, and
    // the No keeps the dialog open; picked through the chooser, it was confirmed there, and OK
    // adds no second question. The last step picks "new", expects "new.csv", and queues no answer
    // because no box may appear.
    const Step steps[] = {
        {"a folder that does not exist",
         "/no/such/folder/x.csv",
         false,
         "",
         {wxID_OK},
         "/no/such/folder/x.csv",
         false,
         {"CSV file export error"}},
        {"a cancelled chooser keeps the field",
         nullptr,
         true,
         "",
         {wxID_OK},
         "/no/such/folder/x.csv",
         false,
         {"CSV file export error"}},
        {"an existing file the chooser did not ask about: asked, kept",
         oldText.c_str(),
         false,
         "",
         {wxID_NO},
         old,
         false,
         {"Export as CSV ..."}},
        {"the chooser asked once already", nullptr, true, old, {wxID_YES}, old, true, {"Choose a file for export"}},
        {"a new name gets its extension", nullptr, true, fresh, {}, fresh + ".csv", true, {}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        if (s.setField)
            dialog.SetFileName(wxString::FromUTF8(s.setField));
        std::vector<SeenDialog> seen;
        const int result = RunModal(dialog, [&] {
            ModalDialogAnswerer answers;
            for (int a : s.answers)
                answers.Answer(a);
            if (s.browse) {
                // The picker is replaced for each browsing step since it returns that step's name.
                // The suggested name stays "log.csv" even while the field holds another path.
                qvx::common::SetFileNamePicker([&](const qvx::common::FileNameRequest& r) {
                    EXPECT_EQ(r.name, "log.csv");
                    return s.picked;
                });
                Press(dialog, wxCSVDialog::ID_BROWSE);
            }
            Press(dialog, wxID_OK);
            seen = answers.Seen();
        });
        // Rejected steps leave the dialog open, so RunModal's cancel ends them and the result
        // differs from wxID_OK.
        EXPECT_EQ(result == wxID_OK, s.accepted);
        EXPECT_EQ(dialog.GetFileName(), s.field);
        std::vector<wxString> titles;
        for (const SeenDialog& d : seen)
            titles.push_back(d.title);
        EXPECT_EQ(titles, s.titles);
    }
    std::ifstream kept(existing);
    std::string text;
    kept >> text;
    EXPECT_EQ(text, "keep") << "the dialog itself writes nothing";
}

// Kinds 0 to 4 have a picture; 5, the first number past them, must give an invalid bitmap.
TEST(CsvDialog, ButtonPicturesHaveTheirSizeAndTransparentGround)
{
    for (int kind = 0; kind <= 4; ++kind) {
        const wxBitmap picture = CsvDialogBitmap(kind);
        ASSERT_TRUE(picture.IsOk()) << kind;
        EXPECT_EQ(picture.GetSize(), wxSize(22, 22));
        EXPECT_NE(picture.GetMask(), nullptr) << kind;
    }
    EXPECT_FALSE(CsvDialogBitmap(5).IsOk());
    // The up arrow's tip is at the top, where the down arrow has its base.
    const wxImage up = CsvDialogBitmap(1).ConvertToImage();
    const wxImage down = CsvDialogBitmap(0).ConvertToImage();
    // Conversion turns the bitmap's mask into a mask colour in the image, so a transparent pixel
    // is recognised by its colour.
    auto ground = [](const wxImage& image, int x, int y) {
        return image.GetRed(x, y) == image.GetMaskRed() && image.GetGreen(x, y) == image.GetMaskGreen();
    };
    // In row 5 the up arrow is still narrow: x = 4 lies beside it and x = 10, near the middle of
    // the 22 pixels, inside it. The down arrow is wide there and covers x = 4.
    EXPECT_TRUE(ground(up, 4, 5));
    EXPECT_FALSE(ground(up, 10, 5));
    EXPECT_FALSE(ground(down, 4, 5));
    EXPECT_TRUE(ground(down, 0, 0));
}

} // namespace
