// The GUI harness itself: windows show, events arrive, dialogs are answered.

#include "libqvxcommon/testing/GuiTest.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/filedlg.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/panel.h>
#include <wx/textctrl.h>

#include <gtk/gtk.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <thread>

using namespace qvx::guitest;

TEST(GuiHarness, ButtonClickReachesParent)
{
    TestFrame frame;
    auto* button = new wxButton(frame.Get(), wxID_OK, "OK");
    frame.Layout();
    EXPECT_TRUE(button->IsShownOnScreen());
    CommandRecorder commands(frame.Get(), wxEVT_BUTTON);
    SendCommand(button, wxEVT_BUTTON);
    ASSERT_EQ(commands.Count(), 1u);
    EXPECT_EQ(commands.Last().id, wxID_OK);
}

TEST(GuiHarness, CallAfterRunsWhileWaiting)
{
    bool ran = false;
    wxTheApp->CallAfter([&ran] { ran = true; });
    EXPECT_TRUE(WaitUntil([&ran] { return ran; }));
}

TEST(GuiHarness, ModalDialogIsAnsweredNotShown)
{
    TestFrame frame;
    ModalDialogAnswerer answers;
    answers.Answer(wxID_NO);
    wxMessageDialog box(frame.Get(), "Save changes?", "Question", wxYES_NO);
    EXPECT_EQ(box.ShowModal(), wxID_NO);
    ASSERT_EQ(answers.Seen().size(), 1u);
    EXPECT_EQ(answers.Seen()[0].message, "Save changes?");
    EXPECT_EQ(answers.Pending(), 0u);
}

TEST(GuiHarness, HandlerFillsInTheDialog)
{
    TestFrame frame;
    ModalDialogAnswerer answers;
    wxDialog dialog(frame.Get(), wxID_ANY, "Name");
    auto* name = new wxTextCtrl(&dialog, wxID_ANY);
    answers.Answer([name](wxDialog* d) {
        EXPECT_EQ(d->GetTitle(), "Name");
        name->ChangeValue("RxD");
        return wxID_OK;
    });
    ASSERT_EQ(dialog.ShowModal(), wxID_OK);
    EXPECT_EQ(name->GetValue(), "RxD");
}

TEST(GuiHarness, FileDialogsAreSeenByTheirMessage)
{
    TestFrame frame;
    ModalDialogAnswerer answers;
    answers.Answer(wxID_CANCEL);
    wxFileDialog dialog(frame.Get(), "Save record", "/tmp", "", "*.qvxlog", wxFD_SAVE);
    EXPECT_EQ(dialog.ShowModal(), wxID_CANCEL);
    ASSERT_EQ(answers.Seen().size(), 1u);
    EXPECT_EQ(answers.Seen()[0].title, "Save record");
    EXPECT_EQ(answers.Seen()[0].className, "wxFileDialog");
}

TEST(GuiHarness, UnexpectedDialogFailsInsteadOfHanging)
{
    EXPECT_NONFATAL_FAILURE(
        {
            ModalDialogAnswerer none;
            wxMessageDialog box(nullptr, "Really?", "Question", wxYES_NO);
            EXPECT_EQ(box.ShowModal(), wxID_CANCEL);
        },
        "unexpected modal dialog");
}

// A window manager that answers late (a busy machine): the frame is only
// shown once the manager has mapped it, and the harness waits for that and for
// the layout at the size the window got, however long it takes.
TEST(GuiHarness, LayoutWaitsForAWindowManagerThatAnswersLate)
{
    const char* manager = std::getenv("QVX_WINDOW_MANAGER_PID");
    if (!manager)
        GTEST_SKIP() << "no window manager on this display";
    const pid_t pid = static_cast<pid_t>(std::atol(manager));
    ASSERT_EQ(::kill(pid, SIGSTOP), 0);
    // The manager is held, not the test: it goes on after a while on its own,
    // whenever the test reads the frame.
    std::thread resume([pid] {
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        ::kill(pid, SIGCONT);
    });
    {
        TestFrame frame{"late", wxSize(500, 300)};
        auto* panel = new wxPanel(frame.Get());
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(panel, 1, wxEXPAND);
        frame->SetSizer(sizer);
        frame.Layout();
        GtkWidget* widget = frame->GetHandle();
        ASSERT_NE(gtk_widget_get_window(widget), nullptr);
        EXPECT_TRUE(gdk_window_is_viewable(gtk_widget_get_window(widget))) << "the frame is on the screen";
        GtkAllocation shown;
        gtk_widget_get_allocation(panel->GetHandle(), &shown);
        EXPECT_EQ(wxSize(shown.width, shown.height), frame->GetClientSize()) << "the panel fills the frame as shown";
        EXPECT_GT(shown.height, 100);
    }
    resume.join();
}
