/*
 * Defines the signal view's event types and fills in each event's type, id and source. SendModify
 * builds its event on the stack and hands it straight to the top window's handler, so the handlers
 * have finished when it returns.
 */
#include "views/signal/gui/SignalEvents.h"

#include <wx/app.h>
#include <wx/window.h>

namespace qvx::app::signal {

wxDEFINE_EVENT(wxEVT_MODIFY, wxModifyEvent);
wxDEFINE_EVENT(wxEVT_MYEVENT, MyEvent);
wxDEFINE_EVENT(wxEVT_MARKER_MOVE, wxMarkerEvent);
wxDEFINE_EVENT(wxEVT_MARKER_MOVE_BOTH, wxMarkerEvent);
wxDEFINE_EVENT(wxEVT_RULER_NOTIFY, wxRulerNotifyEvent);

wxIMPLEMENT_DYNAMIC_CLASS(wxModifyEvent, wxCommandEvent);
wxIMPLEMENT_DYNAMIC_CLASS(MyEvent, wxEvent);
wxIMPLEMENT_DYNAMIC_CLASS(wxMarkerEvent, wxEvent);
wxIMPLEMENT_DYNAMIC_CLASS(wxRulerNotifyEvent, wxCommandEvent);

wxModifyEvent::wxModifyEvent(wxObject* source) : wxCommandEvent(wxEVT_MODIFY, 0)
{
    SetEventObject(source);
}

void SendModify(wxWindow* source, bool coloursChanged)
{
    wxWindow* top = wxTheApp != nullptr ? wxTheApp->GetTopWindow() : nullptr;
    // While the application starts or closes there may be no top window; the change is then not
    // announced.
    if (top == nullptr)
        return;
    wxModifyEvent event(source);
    event.SetExtraLong(coloursChanged ? 1 : 0);
    top->GetEventHandler()->ProcessEvent(event);
}

MyEvent::MyEvent(wxObject* source, const wxRect& r) : wxEvent(0, wxEVT_MYEVENT), rect(r)
{
    SetEventObject(source);
}

// Starts as a single-cursor move; a sender moving both cursors sets the other type afterwards.
wxMarkerEvent::wxMarkerEvent(wxObject* source) : wxEvent(0, wxEVT_MARKER_MOVE)
{
    SetEventObject(source);
}

wxRulerNotifyEvent::wxRulerNotifyEvent(int id, wxObject* source) : wxCommandEvent(wxEVT_RULER_NOTIFY, id)
{
    SetEventObject(source);
}

} // namespace qvx::app::signal
