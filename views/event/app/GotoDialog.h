#pragma once

#include <wx/dialog.h>
#include <wx/event.h>

#include <cstdint>

class kvwTextEntry;
class wxRadioButton;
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
class GotoDialog : public wxDialog {
public:
    enum Ids {
        kNumberRadio = 10000,
        kNumberEntry = 10001,
        kTimeRadio = 10002,
        kTimeEntry = 10003,
        kAbsolute = 10004,
        kPlus = 10005,
        kMinus = 10006,
        kClose = 5101,
    };
    static const char* const kNumberPattern;
    static const char* const kTimePattern;

    explicit GotoDialog(wxWindow* parent);

    kvwTextEntry* NumberEntry() const { return number_; }
    kvwTextEntry* TimeEntry() const { return time_; }
    void SendGotoEvent(wxGotoEvent& event);

private:
    void OnGoButton(wxCommandEvent& event);
    void OnRadio(wxCommandEvent& event);
    // Plus and Minus only for a number.
    void ShowKind(int radio);
    void Choose(int radio);
    void OnCloseButton(wxCommandEvent& event);
    void OnCloseWindow(wxCloseEvent& event);
    void OnEnter(wxCommandEvent& event);
    void SendClosed();

    kvwTextEntry* number_;
    kvwTextEntry* time_;
    wxRadioButton* numberRadio_;
    wxButton* plus_;
    wxButton* minus_;
};

} // namespace qvx::app::eventview
