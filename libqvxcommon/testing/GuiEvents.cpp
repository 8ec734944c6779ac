#include "libqvxcommon/testing/GuiTest.h"

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/sizer.h>
#include <wx/toolbar.h>
#include <wx/toplevel.h>
#include <wx/utils.h>

#include <gtest/gtest.h>

#ifdef __WXGTK__
#include <gtk/gtk.h>
#endif

#include <string>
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

namespace {

#ifdef __WXGTK__
// The toolkit gives the children the sizes wx set at its next layout pass;
// until then a child shows its old size (1 x 1 when new) and a late size
// event would give wx that size back.
bool ChildrenAllocated(wxWindow* window)
{
    for (wxWindow* child : window->GetChildren()) {
        if (child->IsTopLevel() || !child->IsShown())
            continue;
        GtkWidget* widget = child->GetHandle();
        const wxSize size = child->GetSize();
        if (widget && gtk_widget_get_mapped(widget) && size.x > 0 && size.y > 0) {
            GtkAllocation allocation;
            gtk_widget_get_allocation(widget, &allocation);
            if (allocation.width != size.x || allocation.height != size.y)
                return false;
        }
        if (!ChildrenAllocated(child))
            return false;
    }
    return true;
}

// A shown window is settled when the X server shows it (the window manager
// has mapped it: wx holds back a frame's first show until the manager has told
// its frame extents) and the toolkit has laid it out for the size it got.
bool IsSettled(wxTopLevelWindow* window)
{
    if (!window->IsShown() || window->IsIconized() || window->IsBeingDeleted())
        return true;
    GtkWidget* widget = window->GetHandle();
    GdkWindow* gdkWindow = widget ? gtk_widget_get_window(widget) : nullptr;
    if (!gdkWindow || !gdk_window_is_viewable(gdkWindow))
        return false;
    GtkAllocation allocation;
    gtk_widget_get_allocation(widget, &allocation);
    // Before its first size a window holds the toolkit's 1 x 1.
    if (!gtk_widget_get_mapped(widget) || allocation.width <= 1 || allocation.height <= 1 ||
        allocation.width != gdk_window_get_width(gdkWindow) || allocation.height != gdk_window_get_height(gdkWindow))
        return false;
    // A size asked for (SetSize) and not yet given: wx holds the new client
    // size, the client area still has the old one.
    GdkWindow* client = window->GTKGetDrawingWindow();
    const wxSize size = window->GetClientSize();
    if (client && (gdk_window_get_width(client) != size.x || gdk_window_get_height(client) != size.y))
        return false;
    return ChildrenAllocated(window);
}

// Every request sent and answered, every event the server has for us queued.
void SyncWithDisplay()
{
    if (GdkDisplay* display = gdk_display_get_default())
        gdk_display_sync(display);
}
#endif

bool AllSettled()
{
#ifdef __WXGTK__
    SyncWithDisplay();
    ProcessEvents();
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* top = wxDynamicCast(window, wxTopLevelWindow); top && !IsSettled(top))
            return false;
#endif
    return true;
}

const char* UnsettledTitle()
{
    static std::string title;
#ifdef __WXGTK__
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* top = wxDynamicCast(window, wxTopLevelWindow); top && !IsSettled(top))
            return (title = top->GetTitle().utf8_string()).c_str();
#endif
    return "";
}

} // namespace

void SettleWindows()
{
    // Mapping and sizing are the X server's and the window manager's, in their
    // own time: wait for them, however busy the machine is.
    if (!WaitUntil(AllSettled, std::chrono::seconds(60)))
        ADD_FAILURE() << "the window \"" << UnsettledTitle() << "\" was not shown and sized in 60 s";
    // The size events laid the windows out; paint them now, so that what a test
    // reads or captures is drawn.
    for (wxWindow* window : wxTopLevelWindows)
        if (window->IsShownOnScreen())
            window->Update();
#ifdef __WXGTK__
    SyncWithDisplay();
#endif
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

wxRect ToolScreenRect(wxToolBarBase* bar, int index)
{
#ifdef __WXGTK__
    // The tools are GTK's own items, not windows of ours: ask the toolkit.
    GtkWidget* handle = bar ? bar->GetHandle() : nullptr;
    GtkWidget* toolbar = handle;
    if (toolbar && !GTK_IS_TOOLBAR(toolbar) && GTK_IS_BIN(toolbar))
        toolbar = gtk_bin_get_child(GTK_BIN(toolbar));
    if (!toolbar || !GTK_IS_TOOLBAR(toolbar) || index < 0 || index >= gtk_toolbar_get_n_items(GTK_TOOLBAR(toolbar)))
        return {};
    GtkWidget* item = GTK_WIDGET(gtk_toolbar_get_nth_item(GTK_TOOLBAR(toolbar), index));
    int x = 0;
    int y = 0;
    if (!gtk_widget_get_mapped(item) || !gtk_widget_translate_coordinates(item, handle, 0, 0, &x, &y))
        return {};
    GtkAllocation allocation;
    gtk_widget_get_allocation(item, &allocation);
    const wxPoint origin = bar->GetScreenPosition();
    return wxRect(origin.x + x, origin.y + y, allocation.width, allocation.height);
#else
    (void)bar;
    (void)index;
    return {};
#endif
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
    SettleWindows();
}

TestFrame::~TestFrame()
{
    frame_->Destroy();
    ProcessEvents();
}

void TestFrame::Layout()
{
    SettleWindows();
    // Laid out again for the size the frame has been given.
    if (frame_->GetSizer())
        frame_->GetSizer()->Layout();
    frame_->Layout();
    SettleWindows();
}

} // namespace qvx::guitest
