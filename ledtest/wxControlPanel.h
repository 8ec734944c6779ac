#pragma once

#include "ledtest/LedPanelLayout.h"

#include <wx/bitmap.h>
#include <wx/panel.h>

#include <array>

namespace qvx::ledtest {

// The panel of the LED tester: one row per line with its connector pin, a red
// and a green LED and the line's name. With the mouse over it, the lit LEDs
// show their legend ("0S" space / logic 1, "1M" mark / logic 0).
class wxControlPanel : public wxPanel {
public:
    wxControlPanel(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, bool rs485);

    void SetLineStates(std::uint8_t logic, std::uint8_t valid);
    // Line index & 7.
    void SetLineName(int index, const wxString& name);
    void SetLegend(bool on);
    const PanelState& State() const { return state_; }

    // The 36 x 20 pictures, in the order of LedPicture.
    static const std::array<wxBitmap, 5>& Pictures();

private:
    void OnPaint(wxPaintEvent& event);
    void OnEnter(wxMouseEvent& event);
    void OnLeave(wxMouseEvent& event);

    PanelState state_;
};

} // namespace qvx::ledtest
