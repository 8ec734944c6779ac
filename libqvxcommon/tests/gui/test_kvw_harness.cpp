// The GUI harness itself: windows show, events arrive, dialogs are answered.

#include "libqvxcommon/testing/GuiTest.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>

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
