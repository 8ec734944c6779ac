#include "libqvxcommon/testing/GuiTest.h"

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/sizer.h>
#include <wx/utils.h>

#include <thread>

namespace qvx::guitest {

void ProcessEvents()
{
    // Several rounds: handling one event often queues the next (CallAfter, idle).
    for (int round = 0; round < 4; ++round) {
        if (wxTheApp)
            wxTheApp->ProcessPendingEvents();
        if (wxEventLoopBase* loop = wxEventLoopBase::GetActive())
            loop->YieldFor(wxEVT_CATEGORY_ALL);
        if (wxTheApp)
            wxTheApp->ProcessIdle();
    }
}

bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout)
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end)
            return done();
        ProcessEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

void SettleWindows()
{
    // The X server maps and exposes asynchronously; give it a moment of rounds.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    while (std::chrono::steady_clock::now() < end) {
        ProcessEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ProcessEvents();
}

namespace {

void ApplyModifiers(wxMouseState& state, int modifiers)
{
    state.SetControlDown((modifiers & wxMOD_CONTROL) != 0);
    state.SetShiftDown((modifiers & wxMOD_SHIFT) != 0);
    state.SetAltDown((modifiers & wxMOD_ALT) != 0);
}

} // namespace

void SendMouse(wxWindow* window, wxEventType type, wxPoint pos, int modifiers)
{
    wxMouseEvent event(type);
    event.SetEventObject(window);
    event.SetId(window->GetId());
    event.SetPosition(pos);
    ApplyModifiers(event, modifiers);
    const bool down = type == wxEVT_LEFT_DOWN || type == wxEVT_LEFT_DCLICK || type == wxEVT_MOTION;
    event.SetLeftDown(down && type != wxEVT_MOTION);
    if (type == wxEVT_LEFT_DOWN || type == wxEVT_LEFT_UP || type == wxEVT_LEFT_DCLICK)
        event.m_clickCount = type == wxEVT_LEFT_DCLICK ? 2 : 1;
    window->GetEventHandler()->ProcessEvent(event);
}

void Click(wxWindow* window, wxPoint pos)
{
    SendMouse(window, wxEVT_LEFT_DOWN, pos);
    SendMouse(window, wxEVT_LEFT_UP, pos);
    ProcessEvents();
}

void Hover(wxWindow* window, wxPoint pos)
{
    SendMouse(window, wxEVT_ENTER_WINDOW, pos);
    SendMouse(window, wxEVT_MOTION, pos);
}

void Leave(wxWindow* window)
{
    SendMouse(window, wxEVT_LEAVE_WINDOW, wxPoint(-1, -1));
}

namespace {

wxKeyEvent MakeKey(wxWindow* window, wxEventType type, int keyCode, wxChar unicode, int modifiers)
{
    wxKeyEvent event(type);
    event.SetEventObject(window);
    event.SetId(window->GetId());
    event.m_keyCode = keyCode;
    event.m_uniChar = unicode;
    event.SetControlDown((modifiers & wxMOD_CONTROL) != 0);
    event.SetShiftDown((modifiers & wxMOD_SHIFT) != 0);
    event.SetAltDown((modifiers & wxMOD_ALT) != 0);
    return event;
}

} // namespace

bool PressKey(wxWindow* window, int keyCode, wxChar unicode, int modifiers)
{
    wxEvtHandler* handler = window->GetEventHandler();
    // As in the toolkit: a key-down that a handler consumes produces no char event.
    wxKeyEvent down = MakeKey(window, wxEVT_KEY_DOWN, keyCode, unicode, modifiers);
    const bool consumed = handler->ProcessEvent(down);
    bool delivered = false;
    if (!consumed) {
        // Char events carry the character itself as key code, navigation keys their WXK_ code.
        wxKeyEvent ch = MakeKey(window, wxEVT_CHAR, unicode ? int(unicode) : keyCode, unicode, modifiers);
        handler->ProcessEvent(ch);
        delivered = true;
    }
    wxKeyEvent up = MakeKey(window, wxEVT_KEY_UP, keyCode, unicode, modifiers);
    handler->ProcessEvent(up);
    ProcessEvents();
    return delivered;
}

void TypeText(wxWindow* window, const wxString& text)
{
    for (wxUniChar c : text) {
        const wxChar ch = static_cast<wxChar>(c.GetValue());
        const int keyCode = (ch >= 'a' && ch <= 'z') ? ch - 'a' + 'A' : int(ch);
        PressKey(window, keyCode, ch);
    }
}

void SendCommand(wxWindow* window, wxEventType type, int id)
{
    wxCommandEvent event(type, id == wxID_ANY ? window->GetId() : id);
    event.SetEventObject(window);
    window->GetEventHandler()->ProcessEvent(event);
    ProcessEvents();
}

TestFrame::TestFrame(const wxString& title, wxSize size)
    : frame_(new wxFrame(nullptr, wxID_ANY, title, wxPoint(0, 0), size))
{
    frame_->Show();
    ProcessEvents();
}

TestFrame::~TestFrame()
{
    frame_->Destroy();
    ProcessEvents();
}

void TestFrame::Layout()
{
    if (frame_->GetSizer())
        frame_->GetSizer()->Layout();
    frame_->Layout();
    SettleWindows();
}

} // namespace qvx::guitest
