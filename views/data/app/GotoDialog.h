#pragma once

#include <wx/combobox.h>
#include <wx/dialog.h>
#include <wx/event.h>

#include <cstdint>

namespace qvx::app::dataview {

// What the goto dialog asks of its parent: move the cursor to an address
// (absolute), by a distance from the cursor (relative), or remove the dialog.
class wxGotoEvent : public wxCommandEvent {
public:
    explicit wxGotoEvent(wxEventType type = wxEVT_NULL, int id = 0) : wxCommandEvent(type, id) {}
    wxEvent* Clone() const override { return new wxGotoEvent(*this); }

    std::int64_t value = 0; // an address, or a signed distance in bytes

    wxDECLARE_DYNAMIC_CLASS(wxGotoEvent);
};

wxDECLARE_EVENT(wxEVT_GOTO_ABSOLUTE, wxGotoEvent);
wxDECLARE_EVENT(wxEVT_GOTO_RELATIVE, wxGotoEvent);
wxDECLARE_EVENT(wxEVT_GOTO_CLOSED, wxGotoEvent);

// The modeless goto dialog: a byte address or a distance from the cursor,
// typed in decimal, hexadecimal or binary. It never touches the view; its
// events are processed at once by the parent.
class GotoDialog : public wxDialog {
public:
    static constexpr int kValueId = 10000;
    static constexpr int kDecimalId = 10001;
    static constexpr int kHexId = 10002;
    static constexpr int kBinaryId = 10003;
    static constexpr int kAbsoluteId = 10004;
    static constexpr int kPlusId = 10005;
    static constexpr int kMinusId = 10006;
    static constexpr int kCloseId = 5101;

    explicit GotoDialog(wxWindow* parent);

    int GetRadix() const { return radix_; }
    void SetRadix(int radix);
    wxComboBox* ValueBox() const { return value_; }

private:
    void CreateControls();
    void OnGoto(wxCommandEvent& event);
    void OnRadix(wxCommandEvent& event);
    void OnCloseWindow(wxCloseEvent& event);
    void OnCloseButton(wxCommandEvent& event);
    void NotifyClosed();
    void Send(wxEventType type, std::int64_t value);

    int radix_ = 10;
    wxComboBox* value_ = nullptr;
};

} // namespace qvx::app::dataview
