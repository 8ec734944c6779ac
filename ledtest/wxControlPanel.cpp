/*
 * Draws the LED panel from the state it keeps. The setters and the mouse handlers change that
 * state; painting passes it to LayoutPanel and draws the items that come back. The LED bitmaps are
 * drawn once and shared by all panels. SetLegend asks for a repaint itself, while SetLineStates
 * and SetLineName only store, so a caller has to refresh the panel to show their changes.
 */
#include "ledtest/wxControlPanel.h"

#include "viewer/frame/gui/ToolPictures.h"

#include <wx/brush.h>
#include <wx/dcbuffer.h>
#include <wx/dcmemory.h>
#include <wx/graphics.h>
#include <wx/pen.h>
#include <wx/settings.h>

#include <algorithm>

namespace qvx::ledtest {

namespace {

constexpr int kLedWidth = 36;
constexpr int kLedHeight = 20;

struct LedLook {
    wxColour lit;
    wxColour dark;
};

// A round LED at cx in a 36 x 20 picture; a marked one carries a ring, and
// its legend stands between the two LEDs.
wxBitmap DrawLed(const LedLook& look, int cx, bool marked)
{
    return qvx::app::DrawTransparentBitmap(wxSize(kLedWidth, kLedHeight), [&](wxGraphicsContext& gc) {
        const double r = 7.5;
        const double cy = kLedHeight / 2.0;
        gc.SetPen(gc.CreatePen(wxGraphicsPenInfo(wxColour(70, 70, 70)).Width(1)));
        // The gradient starts 2.5 pixels up and left of the centre with the lit colour and reaches
        // the dark one at the rim, which makes the LED look round.
        gc.SetBrush(gc.CreateRadialGradientBrush(cx - 2.5, cy - 2.5, cx, cy, r, look.lit, look.dark));
        gc.DrawEllipse(cx - r, cy - r, 2 * r, 2 * r);
        gc.SetPen(*wxTRANSPARENT_PEN);
        gc.SetBrush(wxBrush(wxColour(255, 255, 255, 150)));
        gc.DrawEllipse(cx - 4.5, cy - 5, 4, 3);
        if (marked) {
            // The highlight left a transparent pen, so the ring needs its own, and an empty brush
            // to keep the LED visible. Its radius is 9 around y 10; with the 1.5 pen it spans 0.25
            // to 19.75 and just fits the height of 20.
            gc.SetPen(gc.CreatePen(wxGraphicsPenInfo(wxColour(20, 20, 20)).Width(1.5)));
            gc.SetBrush(*wxTRANSPARENT_BRUSH);
            gc.DrawEllipse(cx - r - 1.5, cy - r - 1.5, 2 * r + 3, 2 * r + 3);
        }
    });
}

// Used both for measuring the legend and for painting; with different fonts legendWidth would not
// match the drawn text.
wxFont PanelFont()
{
    return wxFont(wxFontInfo(10).Family(wxFONTFAMILY_SWISS).Bold());
}

} // namespace

const std::array<wxBitmap, 5>& wxControlPanel::Pictures()
{
    // Built on the first call, not at program start, because bitmaps need the toolkit to be
    // initialised.
    static const std::array<wxBitmap, 5> pictures = [] {
        const LedLook grey{wxColour(235, 235, 235), wxColour(150, 150, 150)};
        const LedLook red{wxColour(255, 150, 150), wxColour(210, 0, 0)};
        const LedLook green{wxColour(170, 255, 170), wxColour(0, 170, 0)};
        // OnPaint uses the LedPicture value as index, so this order and the enum must change
        // together.
        return std::array<wxBitmap, 5>{DrawLed(grey, 18, false), DrawLed(red, 18, false), DrawLed(red, 18, true),
                                       DrawLed(green, 18, false), DrawLed(green, 18, true)};
    }();
    return pictures;
}

wxControlPanel::wxControlPanel(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, bool rs485)
    : wxPanel(parent, id, pos, size, wxTAB_TRAVERSAL | wxFULL_REPAINT_ON_RESIZE, "panel")
{
    state_.rs485 = rs485;
    {
        wxBitmap scratch(60, 30);
        wxMemoryDC measure(scratch);
        measure.SetFont(PanelFont());
        // The wider of the two texts counts, so that one spacing fits both legends.
        state_.legendWidth = std::max(measure.GetTextExtent("0S").x, measure.GetTextExtent("1M").x);
    }
    // Keeps the system from erasing the background before a paint, which would flicker; OnPaint
    // therefore has to clear the whole area.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetBackgroundColour(wxColour(215, 215, 215));
    Bind(wxEVT_PAINT, &wxControlPanel::OnPaint, this);
    Bind(wxEVT_ENTER_WINDOW, &wxControlPanel::OnEnter, this);
    Bind(wxEVT_LEAVE_WINDOW, &wxControlPanel::OnLeave, this);
}

// Takes logic before valid, the reverse of LineState's constructor.
void wxControlPanel::SetLineStates(std::uint8_t logic, std::uint8_t valid)
{
    state_.logic = logic;
    state_.valid = valid;
}

void wxControlPanel::SetLineName(int index, const wxString& name)
{
    // The mask keeps the index within 0 to 7: 8 becomes 0 and -1 becomes 7.
    state_.names[static_cast<std::size_t>(index & 7)] = name;
}

void wxControlPanel::SetLegend(bool on)
{
    state_.legend = on;
    Refresh();
}

void wxControlPanel::OnPaint(wxPaintEvent&)
{
    wxBufferedPaintDC dc(this);
    dc.SetBackground(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE)));
    dc.Clear();
    dc.SetFont(PanelFont());
    dc.SetTextForeground(*wxBLACK);
    const auto& pictures = Pictures();
    for (const PanelItem& item : LayoutPanel(state_)) {
        if (item.isPicture)
            dc.DrawBitmap(pictures[static_cast<std::size_t>(item.picture)], item.x, item.y, true);
        else
            dc.DrawText(item.text, item.x, item.y);
    }
}

void wxControlPanel::OnEnter(wxMouseEvent& event)
{
    SetLegend(true);
    // Skipping lets the event go on to further handlers.
    event.Skip();
}

void wxControlPanel::OnLeave(wxMouseEvent& event)
{
    SetLegend(false);
    event.Skip();
}

} // namespace qvx::ledtest
