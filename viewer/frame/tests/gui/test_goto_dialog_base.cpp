// The goto dialogs' shared half: which entry holds the keyboard when the dialog
// appears, and how the user's moves choose the kind.
#include "libqvxcommon/gui/kvwTextEntry.h"
#include "libqvxcommon/testing/GuiTest.h"
#include "viewer/frame/gui/GotoDialogBase.h"

#include <gtest/gtest.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>

#include <gtk/gtk.h>

using namespace qvx::app;
using namespace qvx::guitest;

namespace {

class TestGoto : public GotoDialogBase {
public:
    explicit TestGoto(wxWindow* parent)
        : GotoDialogBase(parent, wxID_ANY, "Goto test", wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE)
    {
        auto* top = new wxBoxSizer(wxVERTICAL);
        auto* box = new wxStaticBoxSizer(wxVERTICAL, this, "Look for");
        box->Add(CreateKindRows(box->GetStaticBox(), {"Number", "(^[0-9]{0,9})$", "a number"},
                                {"Time", "(^[0-9]{0,6}[.,]{0,1}[0-9]{0,6})$", "a time"}),
                 0, wxEXPAND | wxALL, 5);
        top->Add(box, 0, wxEXPAND | wxALL, 5);
        SetSizerAndFit(top);
    }
    wxRadioButton* Radio(int id) const { return wxDynamicCast(FindWindow(id), wxRadioButton); }
    std::vector<bool> chosen; // OnKindChosen's arguments, in order

private:
    void OnKindChosen(bool byNumber) override { chosen.push_back(byNumber); }
};

// The keyboard itself, not only the toolkit's note of a focus still to come:
// the window's widget has the focus of a toplevel that has the keyboard.
bool FocusComesTo(wxWindow* window)
{
    return WaitUntil([window] { return wxWindow::FindFocus() == window && gtk_widget_has_focus(window->GetHandle()); });
}

// The frame the dialog opens over is mapped and active, as a view's frame is
// when the user asks for the dialog: a window manager that maps a new frame
// after the dialog hands the keyboard to the frame, away from the dialog.
// (Without a window manager nothing activates the frame; the wait just ends.)
struct ActiveFrame : TestFrame {
    ActiveFrame() : TestFrame("goto", wxSize(200, 100)) { WaitUntil([this] { return Get()->IsActive(); }); }
};

} // namespace

TEST(GotoDialogBase, TheEntryOfTheChosenKindHoldsTheKeyboardWhenTheDialogAppears)
{
    ActiveFrame frame;
    struct Case {
        bool byNumber;
        int entry;
    };
    for (const Case& c : {Case{true, GotoDialogBase::kNumberEntry}, Case{false, GotoDialogBase::kTimeEntry}}) {
        TestGoto dialog(frame.Get());
        dialog.Radio(c.byNumber ? GotoDialogBase::kNumberRadio : GotoDialogBase::kTimeRadio)->SetValue(true);
        EXPECT_EQ(dialog.ByNumber(), c.byNumber);
        dialog.Show();
        // Before any event: keys typed the moment the dialog appears go to the entry.
        EXPECT_EQ(gtk_window_get_focus(GTK_WINDOW(dialog.GetHandle())), dialog.FindWindow(c.entry)->GetHandle())
            << "by number: " << c.byNumber;
        EXPECT_TRUE(FocusComesTo(dialog.FindWindow(c.entry))) << "by number: " << c.byNumber;
        SettleWindows();
        CaptureScreen(c.byNumber ? "goto-base-number" : "goto-base-time");
        dialog.Hide();
        ProcessEvents();
    }
}

// Keys typed between the dialog's appearing and the show event's late focus
// stay: the entry is not taken again (which selects its text) when it holds
// the focus already.
TEST(GotoDialogBase, KeysTypedAsTheDialogAppearsAreKept)
{
    ActiveFrame frame;
    TestGoto dialog(frame.Get());
    dialog.Show();
    dialog.NumberEntry()->ChangeValue("1"); // the first key, before any event
    dialog.NumberEntry()->SetInsertionPointEnd();
    ASSERT_TRUE(FocusComesTo(dialog.NumberEntry()));
    SettleWindows();
    long from = 0;
    long to = 0;
    dialog.NumberEntry()->GetSelection(&from, &to);
    EXPECT_EQ(from, to) << "the typed \"1\" is selected, and the next key replaces it";
    EXPECT_EQ(dialog.NumberEntry()->GetValue(), "1");
}

TEST(GotoDialogBase, MovingIntoAnEntryOrClickingARadioChoosesItsKind)
{
    ActiveFrame frame;
    TestGoto dialog(frame.Get());
    dialog.Show();
    ASSERT_TRUE(FocusComesTo(dialog.NumberEntry()));
    EXPECT_TRUE(dialog.chosen.empty()) << "the number was chosen already";

    dialog.TimeEntry()->SetFocus();
    ASSERT_TRUE(FocusComesTo(dialog.TimeEntry()));
    EXPECT_FALSE(dialog.ByNumber());
    EXPECT_TRUE(dialog.Radio(GotoDialogBase::kTimeRadio)->GetValue());
    EXPECT_EQ(dialog.chosen, std::vector<bool>{false});

    dialog.NumberEntry()->SetFocus();
    ASSERT_TRUE(FocusComesTo(dialog.NumberEntry()));
    EXPECT_TRUE(dialog.ByNumber());
    EXPECT_EQ(dialog.chosen, (std::vector<bool>{false, true}));

    // A click on a radio button: the toolkit sets it, then sends its event.
    dialog.Radio(GotoDialogBase::kTimeRadio)->SetValue(true);
    wxCommandEvent clicked(wxEVT_RADIOBUTTON, GotoDialogBase::kTimeRadio);
    clicked.SetEventObject(dialog.Radio(GotoDialogBase::kTimeRadio));
    dialog.Radio(GotoDialogBase::kTimeRadio)->GetEventHandler()->ProcessEvent(clicked);
    EXPECT_EQ(dialog.chosen, (std::vector<bool>{false, true, false}));
    EXPECT_FALSE(dialog.ByNumber());
    dialog.Hide();
}
