#pragma once
// The signal view's own events: a settings change (wxModifyEvent, sent to the
// frame at once by whatever window made it), a rubber band to zoom to
// (MyEvent, wave-area pixels), a dragged cursor handle (wxMarkerEvent) and a
// frame ruler edit (wxRulerNotifyEvent).

#include "views/signal/core/FrameRuler.h"

#include <wx/event.h>
#include <wx/gdicmn.h>

namespace qvx::app::signal {

// The extra long value is 1 when colours or the grid changed, else 0.
class wxModifyEvent : public wxCommandEvent {
public:
    explicit wxModifyEvent(wxObject* source = nullptr);
    wxEvent* Clone() const override { return new wxModifyEvent(*this); }

    wxDECLARE_DYNAMIC_CLASS(wxModifyEvent);
};
wxDECLARE_EVENT(wxEVT_MODIFY, wxModifyEvent);

// Delivers the event to the application's top window at once.
void SendModify(wxWindow* source, bool coloursChanged);

class MyEvent : public wxEvent {
public:
    explicit MyEvent(wxObject* source = nullptr, const wxRect& rect = wxRect());
    wxEvent* Clone() const override { return new MyEvent(*this); }

    wxRect rect; // x relative to the wave area, y in canvas coordinates

    wxDECLARE_DYNAMIC_CLASS(MyEvent);
};
wxDECLARE_EVENT(wxEVT_MYEVENT, MyEvent);

class wxMarkerEvent : public wxEvent {
public:
    explicit wxMarkerEvent(wxObject* source = nullptr);
    wxEvent* Clone() const override { return new wxMarkerEvent(*this); }

    int cursor1 = 0;
    int cursor2 = 0;
    int active = 0;

    wxDECLARE_DYNAMIC_CLASS(wxMarkerEvent);
};
wxDECLARE_EVENT(wxEVT_MARKER_MOVE, wxMarkerEvent);
wxDECLARE_EVENT(wxEVT_MARKER_MOVE_BOTH, wxMarkerEvent);

class wxRulerNotifyEvent : public wxCommandEvent {
public:
    explicit wxRulerNotifyEvent(int id = 0, wxObject* source = nullptr);
    wxEvent* Clone() const override { return new wxRulerNotifyEvent(*this); }

    FrameRulerSettings settings;

    wxDECLARE_DYNAMIC_CLASS(wxRulerNotifyEvent);
};
wxDECLARE_EVENT(wxEVT_RULER_NOTIFY, wxRulerNotifyEvent);

} // namespace qvx::app::signal
