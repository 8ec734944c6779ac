#pragma once

#include "viewer/frame/gui/GotoDialogBase.h"

#include <wx/event.h>

#include <cstdint>

class wxButton;

namespace qvx::app::eventview {

// What the goto dialog asks of its frame: an absolute event number or a time
// (`number` -1), a distance from the cursor's event, or to be removed.
class wxGotoEvent : public wxCommandEvent {
public:
    explicit wxGotoEvent(wxEventType type = wxEVT_NULL, int id = 0) : wxCommandEvent(type, id) {}
    wxEvent* Clone() const override { return new wxGotoEvent(*this); }

    std::int32_t number = -1;
    std::int64_t time = 0; // nanoseconds since the record start, when number is -1

    wxDECLARE_DYNAMIC_CLASS(wxGotoEvent);
};

wxDECLARE_EVENT(wxEVT_GOTO_ABSOLUTE, wxGotoEvent);
wxDECLARE_EVENT(wxEVT_GOTO_RELATIVE, wxGotoEvent);
wxDECLARE_EVENT(wxEVT_GOTO_CLOSED, wxGotoEvent);

// The event view's modeless "Goto Dialog": an event number (at most nine
// digits) or a time in seconds (six digits before the point, six after),
// counted from the beginning or, for a number, added to or taken from the
// cursor's event. The dialog does not move the list: it hands its events to
// its parent at once, and never closes itself (Close asks the parent).
class GotoDialog : public GotoDialogBase {
public:
    enum Ids {
        kAbsolute = 10004,
        kPlus = 10005,
        kMinus = 10006,
        kClose = 5101,
    };
    static const char* const kNumberPattern;
    static const char* const kTimePattern;

    explicit GotoDialog(wxWindow* parent);

    void SendGotoEvent(wxGotoEvent& event);

private:
    void OnGoButton(wxCommandEvent& event);
    // Plus and Minus only for a number.
    void OnKindChosen(bool byNumber) override;
    void OnCloseButton(wxCommandEvent& event);
    void OnCloseWindow(wxCloseEvent& event);
    void OnEnter(wxCommandEvent& event);
    void SendClosed();

    wxButton* plus_;
    wxButton* minus_;
};

} // namespace qvx::app::eventview
