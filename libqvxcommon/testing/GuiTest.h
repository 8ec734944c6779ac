#pragma once
// The GUI test harness: real wxWidgets windows, in process, under `xvfb-run -a`.
//
// A GUI test program (tests/gui/test_*.cpp, or any qvx_test(... GUI NO_GTEST_MAIN
// LIBS qvx_guitest)) writes plain GoogleTest TEST()s and links qvx_guitest, which
// brings main(): it starts a wxApp, activates an event loop and runs all tests
// inside it, so windows, timers, CallAfter and nested modal loops behave as in a
// program. Typical use:
//
//   #include "libqvxcommon/testing/GuiTest.h"
//   using namespace qvx::guitest;
//   TEST(MyFrame, ClickSendsCommand) {
//       TestFrame frame;                        // a shown top-level window, destroyed at scope end
//       auto* button = new wxButton(frame.Get(), wxID_OK, "OK");
//       frame.Layout();
//       CommandRecorder commands(frame.Get(), wxEVT_BUTTON);
//       Click(button, {5, 5});                  // left down + up, delivered directly
//       EXPECT_EQ(commands.Count(), 1u);
//   }
//
// Events are delivered directly to the window's event handler (no synthetic X
// input, no dependence on window positions). For the real input path, the
// toolkit's wxUIActionSimulator (XTest) works under Xvfb too: give the window
// focus, send keys or clicks and WaitUntil the result shows. Modal dialogs are answered by a
// ModalDialogAnswerer (ModalDialogAnswerer.h); screen shots of the Xvfb screen go
// through CaptureScreen (ScreenCapture.h). Never wait on timing: use WaitUntil
// with a generous timeout.

#include <wx/app.h>
#include <wx/event.h>
#include <wx/frame.h>
#include <wx/gdicmn.h>
#include <wx/window.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "libqvxcommon/testing/CommandRecorder.h"
#include "libqvxcommon/testing/GuiPrinters.h"
#include "libqvxcommon/testing/ModalDialogAnswerer.h"
#include "libqvxcommon/testing/ScreenCapture.h"

class wxToolBarBase;

namespace qvx::guitest {

// Handles everything pending: toolkit events, queued wx events, CallAfter, idle.
void ProcessEvents();

// Processes events until `done` holds or the timeout ends; returns `done()`.
bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::seconds(10));

// Waits until every shown top-level window is on the screen (mapped by the X
// server and the window manager) with the size it was given, and every child
// holds the size wx gave it; then paints them. However long that takes.
void SettleWindows();

// Mouse events, delivered to `window` at client position `pos`.
// Modifier flags are wxMOD_* values.
void SendMouse(wxWindow* window, wxEventType type, wxPoint pos, int modifiers = 0);
void Click(wxWindow* window, wxPoint pos = wxPoint(2, 2)); // left down + left up
void Hover(wxWindow* window, wxPoint pos = wxPoint(2, 2)); // enter + motion
void Leave(wxWindow* window);

// Key events: wxEVT_KEY_DOWN then (when the down is not consumed) wxEVT_CHAR
// with `unicode` (0: none). Returns true if the char event was delivered.
bool PressKey(wxWindow* window, int keyCode, wxChar unicode = 0, int modifiers = 0);
// Types every character of `text` as key presses.
void TypeText(wxWindow* window, const wxString& text);

// Where the tool at `index` of a shown tool bar lies on the screen (empty when
// the bar has no such tool shown), for a real click with wxUIActionSimulator.
wxRect ToolScreenRect(wxToolBarBase* bar, int index);

// Sends a command event of `type` with `id` to `window`'s handler.
void SendCommand(wxWindow* window, wxEventType type, int id = wxID_ANY);

// A shown top-level frame for a test; destroyed (and the destruction processed)
// when the object goes out of scope.
class TestFrame {
public:
    explicit TestFrame(const wxString& title = "test", wxSize size = wxSize(400, 300));
    ~TestFrame();
    TestFrame(const TestFrame&) = delete;
    TestFrame& operator=(const TestFrame&) = delete;

    wxFrame* Get() const { return frame_; }
    wxFrame* operator->() const { return frame_; }
    // Settles the windows, lays out with a sizer if one is set (for the size
    // the frame was given), then settles them again.
    void Layout();

private:
    wxFrame* frame_;
};

} // namespace qvx::guitest
