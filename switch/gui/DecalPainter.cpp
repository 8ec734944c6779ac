/*
 * Paints circuit parts on a wxDC, reading position, orientation, state and connectors from the
 * model without changing it. DrawDecal runs the passes for one part: the body, chosen by type
 * keyword, then markers on free connectors, the selection frame and the wires. The passes share
 * the dc's pen, brush and font and do not restore them, so each sets what it needs before drawing.
 * The text measurer uses the same font selection as the painting, which keeps measured widths in
 * line with what is drawn.
 */
#include "switch/gui/DecalPainter.h"

#include "switch/model/DataDecals.h"
#include "switch/model/LineDecals.h"
#include "switch/model/SignalDecals.h"
#include "switch/model/TextDecals.h"
#include "switch/model/TextMeasurer.h"

#include <wx/dcmemory.h>

#include <string_view>

namespace qvx::app::sw {

namespace {

wxColour ToColour(Rgb c)
{
    return wxColour(c.red, c.green, c.blue);
}

// Reads the bytes as UTF-8. wxString::FromUTF8 gives an empty string for an invalid sequence, so
// such a text draws nothing.
wxString ToWx(const std::string& text)
{
    return wxString::FromUTF8(text.data(), text.size());
}

const wxColour kBodyPen(40, 40, 40);
const wxColour kDarkPen(64, 64, 64);
const wxColour kTextColour(64, 64, 64);
const wxColour kWireColour(224, 64, 0);
const wxColour kFrameColour(128, 128, 128);

// The points are offsets from (x, y), so one outline serves a part at any position. DrawPolygon
// closes the outline itself and fills it with the brush selected at the time.
void Polygon(wxDC& dc, std::initializer_list<wxPoint> points, int x, int y)
{
    std::vector<wxPoint> shifted;
    for (const wxPoint& p : points)
        shifted.emplace_back(p.x + x, p.y + y);
    dc.DrawPolygon(static_cast<int>(shifted.size()), shifted.data());
}

void Line(wxDC& dc, int x1, int y1, int x2, int y2)
{
    dc.DrawLine(x1, y1, x2, y2);
}

// The hot-spot marker: a small black cross on a light red corner.
void DrawHotSpotMarker(wxDC& dc, int left, int top)
{
    static const char* const rows[] = {"  .  +", "  . ++", ".....+", "  .+++", " +.+++", "++++++"};
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 6; ++c) {
            const char p = rows[r][c];
            // A dot is black, a plus light red and a blank white. Blanks are painted too, so the
            // marker covers its whole 6 x 6 square.
            dc.SetPen(wxPen(p == '.' ? *wxBLACK : (p == '+' ? wxColour(0xFF, 0x7F, 0x7F) : *wxWHITE)));
            dc.DrawPoint(left + c, top + r);
        }
}

// Builds a new font on each call, so an underline from an earlier call does not carry over to the
// next text.
void SelectFont(wxDC& dc, int pointSize, bool underlined = false)
{
    wxFont font(wxFontInfo(pointSize).Family(wxFONTFAMILY_SWISS));
    font.SetUnderlined(underlined);
    dc.SetFont(font);
}

// A terminal with an outgoing arrow on a band marked I or II (the transmitters),
// or a panel with an incoming arrow and binary digits (the receivers): 48 x 48.
void DrawDataPicture(wxDC& dc, int x, int y, int channel, bool transmitter, bool state)
{
    // Channel 0 gets the yellow band and the mark I; any other value gets blue and II.
    const wxColour band = channel == 0 ? wxColour(255, 220, 60) : wxColour(110, 150, 255);
    dc.SetPen(wxPen(kDarkPen));
    dc.SetBrush(
        wxBrush(transmitter ? (state ? wxColour(200, 255, 200) : wxColour(235, 235, 235)) : wxColour(255, 190, 110)));
    dc.DrawRoundedRectangle(x, y, 48, 48, 4);
    dc.SetBrush(wxBrush(band));
    dc.DrawRectangle(x, y + 36, 48, 12);
    SelectFont(dc, 7);
    dc.SetTextForeground(*wxBLACK);
    const wxString mark = channel == 0 ? "I" : "II";
    dc.DrawText(transmitter ? mark : "Data " + mark, x + 4, y + 36);
    // The arrow and the terminal are filled with this black brush. The transmitter's button needs
    // its own brush, set just before the circle.
    dc.SetBrush(wxBrush(*wxBLACK));
    if (transmitter) {
        dc.DrawRectangle(x + 8, y + 6, 20, 14); // the terminal
        Polygon(dc, {{30, 10}, {40, 10}, {40, 6}, {46, 13}, {40, 20}, {40, 16}, {30, 16}}, x, y);
        dc.SetBrush(wxBrush(state ? wxColour(0, 160, 0) : kFrameColour));
        dc.DrawCircle(x + 18, y + 28, 5); // the button that opens the send dialog
    } else {
        Polygon(dc, {{2, 10}, {12, 10}, {12, 6}, {18, 13}, {12, 20}, {12, 16}, {2, 16}}, x, y);
        dc.DrawText("0110", x + 20, y + 6);
        dc.DrawText("1001", x + 20, y + 18);
    }
}

// A changeover contact: the common pin on one side, two inputs on the other; the
// state picks the input the contact touches. Below it the key: latching (a
// square) or momentary (a round push button).
void DrawTogglePicture(wxDC& dc, int x, int y, bool mirrored, bool state, bool momentary)
{
    dc.SetPen(wxPen(kDarkPen, 2));
    // Mirroring swaps the sides but keeps the heights: the common pin is at y + 18 and the inputs
    // are at y + 8 and y + 28. The moving contact runs from the pivot to the upper input when
    // state is false and to the lower one when it is true.
    const int common = mirrored ? x + 48 : x;
    const int inputs = mirrored ? x : x + 48;
    const int pivot = mirrored ? x + 36 : x + 12;
    Line(dc, common, y + 18, pivot, y + 18);
    Line(dc, inputs, y + 8, inputs + (mirrored ? 12 : -12), y + 8);
    Line(dc, inputs, y + 28, inputs + (mirrored ? 12 : -12), y + 28);
    Line(dc, pivot, y + 18, inputs + (mirrored ? 12 : -12), state ? y + 28 : y + 8);
    dc.SetPen(wxPen(kDarkPen));
    dc.SetBrush(wxBrush(state ? wxColour(255, 180, 80) : wxColour(220, 220, 220)));
    if (momentary)
        dc.DrawCircle(x + 24, y + 40, 5);
    else
        dc.DrawRectangle(x + 19, y + 35, 10, 10);
}

void DrawBody(wxDC& dc, const wxPartDecal& part)
{
    const int x = part.GetPosition().x;
    const int y = part.GetPosition().y;
    const int o = part.GetOrientation();
    // Only orientations 0 and 2 have a picture. For another value the body stays blank, while
    // DrawDecal still draws the hot spots, frame and wires.
    if (o != 0 && o != 2)
        return;
    const std::string& type = part.GetTypeKeyword();
    // This is the height of the font already selected in dc, which the driver's "-1" is drawn
    // with. The input and output branch selects its own font and therefore measures again into hh.
    const int h = dc.GetCharHeight();
    const wxBrush fill(ToColour(part.GetFillColour()));

    if (type == wxPD_Input::kKeyword || type == "RS232INPUT" || type == wxPD_Output::kKeyword ||
        type == "RS232OUTPUT") {
        // The cast is unchecked: each keyword accepted by this branch must belong to a class
        // derived from wxPD_Input, outputs included.
        const auto& input = static_cast<const wxPD_Input&>(part);
        SelectFont(dc, 10);
        const int hh = dc.GetCharHeight();
        dc.SetBrush(fill);
        dc.SetPen(wxPen(kBodyPen));
        dc.SetTextForeground(kTextColour);
        const wxString value = ToWx(input.GetDisplayValue());
        const wxString pin = ToWx(input.GetPinText());
        // The shape is 50 wide, a 10 pixel lead plus a 40 pixel body. Entering parts have the lead
        // on the left at orientation 0 and outputs on the right; orientation 2 swaps this. The
        // body's tip touches the lead on entering parts and points away from it on outputs.
        const bool entering = type == wxPD_Input::kKeyword || type == "RS232INPUT";
        if (entering && o == 0) {
            Line(dc, x, y, x + 10, y);
            Polygon(dc, {{10, 0}, {18, -8}, {50, -8}, {50, 8}, {18, 8}}, x, y);
            dc.DrawText(value, x + 18, y - hh / 2);
            dc.DrawText(pin, x + 2, y - hh);
        } else if (entering) {
            Line(dc, x + 40, y, x + 50, y);
            Polygon(dc, {{0, -8}, {32, -8}, {40, 0}, {32, 8}, {0, 8}}, x, y);
            dc.DrawText(value, x + 2, y - hh / 2);
            dc.DrawText(pin, x + 42, y - hh);
        } else if (o == 0) {
            Line(dc, x + 40, y, x + 50, y);
            Polygon(dc, {{0, 0}, {8, -8}, {40, -8}, {40, 8}, {8, 8}}, x, y);
            dc.DrawText(value, x + 8, y - hh / 2);
            dc.DrawText(pin, x + 42, y - hh);
        } else {
            Line(dc, x, y, x + 10, y);
            Polygon(dc, {{10, -8}, {42, -8}, {50, 0}, {42, 8}, {10, 8}}, x, y);
            dc.DrawText(value, x + 12, y - hh / 2);
            dc.DrawText(pin, x + 2, y - hh);
        }
    } else if (type == wxPD_Data::kKeyword || type == wxPD_Datb::kKeyword) {
        const auto& data = static_cast<const wxPD_Data&>(part);
        // The part's y is the middle of the 48 pixel picture, so the picture starts 24 higher and
        // the lead below begins at its bottom edge, y + 24.
        DrawDataPicture(dc, x, y - 24, data.GetChannel(), true, data.GetState());
        dc.SetPen(wxPen(kDarkPen));
        Line(dc, x + 30, y + 24, x + 30, y + 30);
    } else if (type == wxPD_DataInA::kKeyword || type == wxPD_DataInB::kKeyword) {
        DrawDataPicture(dc, x + 1, y - 24, static_cast<const wxPD_DataInA&>(part).GetChannel(), false, false);
        dc.SetPen(wxPen(kDarkPen));
        Line(dc, x + 30, y + 24, x + 30, y + 30);
    } else if (type == wxPD_Driver::kKeyword) {
        dc.SetBrush(fill);
        dc.SetPen(wxPen(kBodyPen));
        Line(dc, x, y, x + 10, y);
        Line(dc, x + 40, y, x + 50, y);
        if (o == 0)
            Polygon(dc, {{39, -14}, {10, 0}, {39, 14}}, x, y);
        else
            Polygon(dc, {{10, -14}, {39, 0}, {10, 14}}, x, y);
        dc.SetTextForeground(kTextColour);
        dc.DrawText("-1", o == 0 ? x + 15 : x + 12, y - h / 2);
    } else if (type == wxPD_Hub::kKeyword) {
        dc.SetPen(wxPen(wxColour(255, 140, 0), 2));
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        // The radius steps through 6, 10 and 14. Each arc ends r above and r below x + 20, and its
        // centre lies r to the left at orientation 0 or r to the right at 2: for r = 6 that is x +
        // 14 or x + 26. DrawArc also fills, hence the transparent brush.
        for (int r = 6; r <= 14; r += 4)
            dc.DrawArc(x + 20, y - r, x + 20, y + r, o == 0 ? x + 4 + 16 - r : x + 36 - 16 + r, y);
        dc.SetPen(wxPen(kDarkPen));
        // One segment points inwards, on the left at orientation 0 and on the right at 2; the
        // other three point outwards. The order of the two points matters because DrawSegment puts
        // the arrow head at the second.
        if (o == 0) {
            DrawSegment(dc, {x, y}, {x + 4, y});
            DrawSegment(dc, {x + 20, y - 16}, {x + 20, y - 20});
            DrawSegment(dc, {x + 36, y}, {x + 40, y});
            DrawSegment(dc, {x + 20, y + 16}, {x + 20, y + 20});
        } else {
            DrawSegment(dc, {x + 40, y}, {x + 36, y});
            DrawSegment(dc, {x + 20, y - 16}, {x + 20, y - 20});
            DrawSegment(dc, {x + 4, y}, {x, y});
            DrawSegment(dc, {x + 20, y + 16}, {x + 20, y + 20});
        }
    } else if (type == wxPD_Node::kKeyword) {
        const int s = wxPD_Node::kDotSize;
        dc.SetBrush(fill);
        dc.SetPen(wxPen(kBodyPen));
        // A node's position is its centre, unlike the parts above, whose x is their left edge.
        dc.DrawRectangle(x - s / 2, y - s / 2, s, s);
    } else if (type == wxPD_Toggle::kKeyword || type == wxPD_ToggleBack::kKeyword) {
        const auto& toggle = static_cast<const wxPD_Toggle&>(part);
        // The offsets put the common pin on the part's y and the inputs 10 above and below. For a
        // part at (100, 100) with orientation 0, the picture starts at (106, 82), the pin is at y
        // = 100 and the inputs are at y = 90 and 110, where the leads below meet them.
        DrawTogglePicture(dc, x + 6, y - 18, o == 2, toggle.GetState(), type == wxPD_ToggleBack::kKeyword);
        dc.SetPen(wxPen(kDarkPen));
        if (o == 0) {
            Line(dc, x, y, x + 6, y);
            Line(dc, x + 54, y - 10, x + 60, y - 10);
            Line(dc, x + 54, y + 10, x + 60, y + 10);
        } else {
            Line(dc, x + 54, y, x + 60, y);
            Line(dc, x, y - 10, x + 6, y - 10);
            Line(dc, x, y + 10, x + 6, y + 10);
        }
    } else if (type == wxPD_Text::kKeyword) {
        const auto& text = static_cast<const wxPD_Text&>(part);
        const int top = y - part.GetSize().height / 2;
        // Background 0 means no box: with a transparent pen and brush the rounded rectangle below
        // leaves no trace. Other values index the colour table and must lie within it.
        if (text.GetBackground() != 0) {
            dc.SetPen(*wxLIGHT_GREY_PEN);
            dc.SetBrush(wxBrush(ToColour(kTextBackgrounds[text.GetBackground()])));
        } else {
            dc.SetPen(*wxTRANSPARENT_PEN);
            dc.SetBrush(*wxTRANSPARENT_BRUSH);
        }
        dc.DrawRoundedRectangle(x - 5, top - 5, part.GetSize().width + 10, part.GetSize().height + 10, 5);
        SelectFont(dc, text.GetPointSize());
        dc.SetTextForeground(ToColour(kTextForegrounds[text.GetForeground()]));
        // Line spacing is one and a half times the point size in whole pixels: 10 gives 15, and 9
        // gives 13.
        const int step = text.GetPointSize() * 3 / 2;
        int i = 0;
        for (const std::string& line : text.GetLines())
            dc.DrawText(ToWx(line), x, top + i++ * step);
    } else if (type == wxPD_Balloon::kKeyword) {
        const auto& balloon = static_cast<const wxPD_Balloon&>(part);
        const int top = y - part.GetSize().height / 2;
        const wxColour yellow(255, 255, 100);
        dc.SetPen(*wxLIGHT_GREY_PEN);
        dc.SetBrush(wxBrush(yellow));
        Polygon(dc, {{0, 0}, {20, -5}, {20, 5}}, x, y);
        dc.DrawRoundedRectangle(x + 20, top, part.GetSize().width, part.GetSize().height, 10);
        // Paints over the piece of the box's grey outline between the two tail corners, so that
        // tail and box look like one shape. It must follow the rounded rectangle, which draws that
        // outline.
        dc.SetPen(wxPen(yellow));
        Line(dc, x + 20, y - 5, x + 20, y + 5);
        // The warning sign in the corner.
        dc.SetPen(wxPen(wxColour(200, 0, 0)));
        dc.SetBrush(wxBrush(wxColour(255, 80, 80)));
        Polygon(dc, {{0, 12}, {7, 0}, {14, 12}}, x + part.GetSize().width, top + 4);
        dc.SetTextForeground(*wxBLACK);
        int lineY = top + 10;
        bool first = true;
        for (const std::string& line : balloon.GetLines()) {
            SelectFont(dc, wxPD_Balloon::kPointSize, first);
            dc.DrawText(ToWx(line), x + 30, lineY);
            // The underlined first line is a heading and gets 4 extra pixels below it.
            lineY += wxPD_Balloon::kPointSize + 2 + (first ? 4 : 0);
            first = false;
        }
    }
}

void DrawHotSpots(wxDC& dc, const wxPartDecal& part)
{
    const DecalDisplayFlags& flags = DisplayFlags();
    for (int i = 0; i < part.GetConnectorCount(); ++i) {
        const DecalConnector& c = *part.GetConnector(i);
        if (!c.IsFree())
            continue;
        if ((flags.showOutputHotSpots && c.IsOutput()) || (flags.showInputHotSpots && c.IsInput())) {
            const Point p = c.GetAbsolutePosition();
            // The 6 x 6 marker ends up above and to the left of the connector. For a connector at
            // (100, 50) it covers x 93 to 98 and y 43 to 48, leaving the connector point itself
            // visible.
            DrawHotSpotMarker(dc, p.x - 7, p.y - 7);
        }
    }
}

void DrawSelectionFrame(wxDC& dc, const wxPartDecal& part)
{
    dc.SetPen(wxPen(kFrameColour, 1, wxPENSTYLE_DOT));
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    if (part.GetTypeKeyword() == wxPD_Node::kKeyword) {
        const int s = wxPD_Node::kDotSize;
        // The frame is twice the dot's size and centred on it, so it stays visible around the
        // filled square.
        dc.DrawRectangle(part.GetPosition().x - s, part.GetPosition().y - s, 2 * s, 2 * s);
        return;
    }
    const Rect box = part.GetBodyBox();
    dc.DrawRectangle(box.x, box.y, box.width, box.height);
}

void DrawConnections(wxDC& dc, const wxPartDecal& part)
{
    for (int i = 0; i < part.GetConnectorCount(); ++i) {
        const DecalConnector& c = *part.GetConnector(i);
        const DecalConnector* partner = c.GetPartner();
        if (partner == nullptr)
            continue;
        const Point a = c.GetAbsolutePosition();
        const Point b = partner->GetAbsolutePosition();
        dc.SetPen(wxPen(kWireColour, 2));
        dc.DrawLine(a.x, a.y, b.x, b.y);
        // The frame follows the selection flag of the partner's end, not of this part's connector.
        // It leaves one pixel around the wire: ends at x = 10 and 30 give a left edge of 9 and a
        // width of 23. A level wire still gets a frame 3 high.
        if (partner->IsSelected()) {
            dc.SetPen(wxPen(kFrameColour, 1, wxPENSTYLE_DOT));
            dc.SetBrush(*wxTRANSPARENT_BRUSH);
            dc.DrawRectangle(std::min(a.x, b.x) - 1, std::min(a.y, b.y) - 1, std::abs(b.x - a.x) + 3,
                             std::abs(b.y - a.y) + 3);
        }
    }
}

// Measures in the sans-serif font the text parts are drawn with.
class ToolkitTextMeasurer : public TextMeasurer {
public:
    int TextWidth(std::string_view line, int pointSize) const override
    {
        // A memory dc needs a bitmap selected before it can measure. One pixel is enough because
        // nothing is drawn.
        wxBitmap bitmap(1, 1);
        wxMemoryDC dc(bitmap);
        SelectFont(dc, pointSize);
        return dc.GetTextExtent(wxString::FromUTF8(line.data(), line.size())).x;
    }
};

} // namespace

void DrawSegment(wxDC& dc, wxPoint from, wxPoint to)
{
    // Without a length there is no direction for the arrow head.
    if (from == to)
        return;
    wxPoint a, b;
    // Height is compared first, so a slanted segment gets a vertical head. From (0, 0) to (10, 20)
    // the head's back corners are (7, 17) and (13, 17).
    if (from.y < to.y) { // downwards
        a = {to.x - 3, to.y - 3};
        b = {to.x + 3, to.y - 3};
    } else if (from.y > to.y) {
        a = {to.x - 3, to.y + 3};
        b = {to.x + 3, to.y + 3};
    } else if (from.x < to.x) {
        a = {to.x - 3, to.y - 3};
        b = {to.x - 3, to.y + 3};
    } else {
        a = {to.x + 3, to.y - 3};
        b = {to.x + 3, to.y + 3};
    }
    // With arrows on, the line itself is also drawn in grey and dc keeps the grey pen and brush
    // afterwards. With arrows off, the caller's pen is used.
    if (DisplayFlags().showArrows) {
        dc.SetBrush(*wxGREY_BRUSH);
        dc.SetPen(*wxGREY_PEN);
        const wxPoint head[] = {to, a, b, to};
        dc.DrawPolygon(4, head);
    }
    dc.DrawLine(from, to);
}

void DrawDecal(wxDC& dc, const wxPartDecal& part)
{
    DrawBody(dc, part);
    DrawHotSpots(dc, part);
    if (part.IsSelected())
        DrawSelectionFrame(dc, part);
    // Wires come last and so lie on top of this part's body and selection frame.
    DrawConnections(dc, part);
}

void InstallToolkitTextMeasurer()
{
    // SetTextMeasurer receives only an address, so the object is static and outlives this call.
    // Calling again passes the same object.
    static const ToolkitTextMeasurer measurer;
    SetTextMeasurer(&measurer);
}

} // namespace qvx::app::sw
