/*
 * Draws the wiring diagrams as bitmaps at run time from lines, dots, boxes and text at fixed pixel
 * positions. Each picture has a size and a callback for DrawTransparentBitmap, which wraps the
 * graphics context in a Sketch and calls the drawing helpers. The RS485 pictures are put together
 * from DrawPair and DrawAnalyzer, the SSI ones from DrawSsiBuses. Later strokes cover earlier
 * ones, so the order of the calls decides what lies on top. A selector out of range gives
 * wxNullBitmap.
 */
#include "server/settings/pages/WiringPictures.h"

#include "libqvxcommon/gui/DrawnBitmap.h"

#include <wx/brush.h>
#include <wx/graphics.h>
#include <wx/pen.h>

#include <array>
#include <string>
#include <vector>

namespace qvx::app::settings {

namespace {

const wxColour kInk(40, 52, 72);
// Red marks the plus line of a pair and the clock of an SSI bus, blue the minus line and the data.
const wxColour kBusA(200, 60, 50);
const wxColour kBusB(40, 110, 200);
const wxColour kBox(232, 236, 242);
const wxColour kAnalyzer(255, 244, 214);
const wxColour kTermination(120, 120, 120);

// Small drawing vocabulary of the wiring pictures.
struct Sketch {
    wxGraphicsContext& gc;

    void Pen(const wxColour& colour, double width = 2)
    {
        gc.SetPen(gc.CreatePen(wxGraphicsPenInfo(colour).Width(width).Cap(wxCAP_ROUND)));
    }
    void Line(double x0, double y0, double x1, double y1, const wxColour& colour, double width = 2)
    {
        Pen(colour, width);
        gc.StrokeLine(x0, y0, x1, y1);
    }
    void Dot(double x, double y, const wxColour& colour)
    {
        // No outline, so the circle is just 7 wide around x, y. The transparent pen stays set,
        // which is why Line and Box choose their own pen first.
        gc.SetPen(*wxTRANSPARENT_PEN);
        gc.SetBrush(wxBrush(colour));
        gc.DrawEllipse(x - 3.5, y - 3.5, 7, 7);
    }
    void Text(const wxString& text, double x, double y, int size = 9, bool bold = false, const wxColour& colour = kInk)
    {
        wxFontInfo info(size);
        info.Family(wxFONTFAMILY_SWISS);
        if (bold)
            info.Bold();
        gc.SetFont(wxFont(info), colour);
        gc.DrawText(text, x, y);
    }
    void CentredText(const wxString& text, double cx, double y, int size = 9, bool bold = false)
    {
        wxFontInfo info(size);
        info.Family(wxFONTFAMILY_SWISS);
        if (bold)
            info.Bold();
        gc.SetFont(wxFont(info), kInk);
        double w = 0, h = 0;
        // The extent is measured with the font set just before; a text 40 wide centred on 100
        // starts at 80.
        gc.GetTextExtent(text, &w, &h);
        gc.DrawText(text, cx - w / 2, y);
    }
    void Box(double x, double y, double w, double h, const wxColour& fill, const wxString& title)
    {
        Pen(kInk, 1.5);
        gc.SetBrush(wxBrush(fill));
        gc.DrawRoundedRectangle(x, y, w, h, 5);
        CentredText(title, x + w / 2, y + 4, 9, true);
    }
    // A bus resistor across the two lines at x.
    void Terminator(double x, double y0, double y1)
    {
        Pen(kTermination, 1.5);
        gc.SetBrush(*wxWHITE_BRUSH);
        // Reaches 4 beyond both lines: for 40 and 54 it covers 36 to 58. The white fill hides the
        // lines beneath, so they have to be drawn first.
        gc.DrawRectangle(x - 4, y0 - 4, 8, y1 - y0 + 8);
    }
};

constexpr int kWidth = 500;
constexpr int kHeight = 220;

// A two-line bus from x0 to x1 with transceivers hanging below at `stations`.
void DrawPair(Sketch& s, double x0, double x1, double y, const wxString& plus, const wxString& minus,
              const std::vector<double>& stations, bool terminated)
{
    s.Line(x0, y, x1, y, kBusA);
    s.Line(x0, y + 14, x1, y + 14, kBusB);
    s.Text(plus, x0, y - 15, 8);
    s.Text(minus, x0, y + 16, 8);
    if (terminated) {
        s.Terminator(x0 + 4, y, y + 14);
        s.Terminator(x1 - 4, y, y + 14);
    }
    for (double x : stations) {
        // The red stub crosses the lower line without a dot, so only dots mean a connection. The
        // box runs from x - 14 to x + 24, its middle x + 5 lying between the stubs at x and x +
        // 10.
        s.Line(x, y, x, y + 46, kBusA, 1.5);
        s.Line(x + 10, y + 14, x + 10, y + 46, kBusB, 1.5);
        s.Dot(x, y, kBusA);
        s.Dot(x + 10, y + 14, kBusB);
        s.Box(x - 14, y + 46, 38, 24, kBox, "Tx/Rx");
    }
}

// The analyzer with its terminal names, the taps drawn from `channels` to the lines.
void DrawAnalyzer(Sketch& s, double x, double y, double w, const std::vector<wxString>& terminals, bool plus)
{
    s.Box(x, y, w, 48, kAnalyzer, plus ? "QVX-RS485-PLUS" : "QVX-RS485");
    // Each name is centred in an equal share of the width: 160 with four terminals gives 40 each,
    // with centres at 20, 60, 100 and 140 from the left edge.
    const double step = w / static_cast<double>(terminals.size());
    for (std::size_t i = 0; i < terminals.size(); ++i)
        s.CentredText(terminals[i], x + step * (static_cast<double>(i) + 0.5), y + 28, 8);
}

std::vector<wxString> Terminals(bool plus, int ports)
{
    std::vector<wxString> names;
    // A port has two channels and a channel two names, so one port gives four terminals and two
    // ports eight.
    for (int channel = 1; channel <= ports * 2; ++channel) {
        if (plus) {
            names.push_back(wxString::Format("CH%d+", channel));
            names.push_back(wxString::Format("CH%d-", channel));
        } else {
            names.push_back(wxString::Format("A%d", channel));
            names.push_back(wxString::Format("B%d", channel));
        }
    }
    return names;
}

void DrawTap(Sketch& s, bool plus, bool fourWire)
{
    const double busY = fourWire ? 24 : 40;
    if (fourWire) {
        DrawPair(s, 20, 480, busY, "TX+", "TX-", {60, 200}, true);
        DrawPair(s, 20, 480, busY + 34, "RX+", "RX-", {}, true);
    } else {
        DrawPair(s, 20, 480, busY, "TX/RX+", "TX/RX-", {60, 160, 260}, true);
    }
    const double ax = 320;
    const double ay = 150;
    DrawAnalyzer(s, ax, ay, 160, Terminals(plus, 1), plus);
    // CH1 taps the first pair, CH2 the second (or the same pair's other line).
    const double step = 160.0 / 4;
    // Repeats the spacing of DrawAnalyzer for four terminals, here 340, 380, 420 and 460; another
    // width or terminal count has to change in both places, or the taps miss their names.
    const double pins[4] = {ax + step * 0.5, ax + step * 1.5, ax + step * 2.5, ax + step * 3.5};
    s.Line(pins[0], ay, pins[0], busY, kBusA, 1.5);
    s.Dot(pins[0], busY, kBusA);
    s.Line(pins[1], ay, pins[1], busY + 14, kBusB, 1.5);
    s.Dot(pins[1], busY + 14, kBusB);
    if (fourWire) {
        // 34 is the offset of the second pair, and 48 adds the 14 between its lines. Without
        // fourWire the last two terminals get no line.
        s.Line(pins[2], ay, pins[2], busY + 34, kBusA, 1.5);
        s.Dot(pins[2], busY + 34, kBusA);
        s.Line(pins[3], ay, pins[3], busY + 48, kBusB, 1.5);
        s.Dot(pins[3], busY + 48, kBusB);
    }
    s.Text(fourWire ? "4-Wire Tap" : "2-Wire Tap", 20, kHeight - 18, 9, true);
}

void DrawSegment(Sketch& s, bool plus, bool fourWire)
{
    const double ax = 180;
    const double aw = 140;
    const double busY = 40;
    // The left pair ends at 170 and the right one starts at 330, which leaves 10 on each side of
    // the analyzer, spanning 180 to 320, for the slanted leads below.
    DrawPair(s, 10, ax - 10, busY, fourWire ? "TX+ SEG1" : "SEG1 +", fourWire ? "TX- SEG1" : "SEG1 -", {50}, true);
    DrawPair(s, ax + aw + 10, 490, busY, fourWire ? "TX+ SEG2" : "SEG2 +", fourWire ? "TX- SEG2" : "SEG2 -", {420},
             true);
    if (fourWire) {
        DrawPair(s, 10, ax - 10, busY + 100, "RX+ SEG1", "RX- SEG1", {}, true);
        DrawPair(s, ax + aw + 10, 490, busY + 100, "RX+ SEG2", "RX- SEG2", {}, true);
    }
    DrawAnalyzer(s, ax, busY + 20, aw, Terminals(plus, fourWire ? 2 : 1), plus);
    // Each segment ends on one side of the analyzer.
    s.Line(ax - 10, busY, ax, busY + 34, kBusA, 1.5);
    s.Line(ax - 10, busY + 14, ax, busY + 48, kBusB, 1.5);
    s.Line(ax + aw + 10, busY, ax + aw, busY + 34, kBusA, 1.5);
    s.Line(ax + aw + 10, busY + 14, ax + aw, busY + 48, kBusB, 1.5);
    if (fourWire) {
        s.Line(ax - 10, busY + 100, ax, busY + 62, kBusA, 1.5);
        s.Line(ax - 10, busY + 114, ax, busY + 66, kBusB, 1.5);
        s.Line(ax + aw + 10, busY + 100, ax + aw, busY + 62, kBusA, 1.5);
        s.Line(ax + aw + 10, busY + 114, ax + aw, busY + 66, kBusB, 1.5);
    }
    s.Text(fourWire ? "4-Wire Seg" : "2-Wire Seg", 20, kHeight - 18, 9, true);
}

wxBitmap Rs485Picture(int code, bool plus)
{
    // This check lets the default below stand for code 3 alone. Bit 0 of the code selects the
    // segment picture, bit 1 four wires: 2 is a four-wire tap.
    if (code < 0 || code > 3)
        return wxNullBitmap;
    return qvx::common::DrawTransparentBitmap(wxSize(kWidth, kHeight), [code, plus](wxGraphicsContext& gc) {
        Sketch s{gc};
        switch (code) {
            case 0: DrawTap(s, plus, false); break;
            case 1: DrawSegment(s, plus, false); break;
            case 2: DrawTap(s, plus, true); break;
            default: DrawSegment(s, plus, true); break;
        }
    });
}

// Two SSI buses, master and sensor each, clock and data between them: bus A
// above the analyzer, bus B below it, each tapped on two of its inputs.
void DrawSsiBuses(Sketch& s, const wxString& analyzer, const std::array<const char*, 4>& inputs, const wxString& busA,
                  const wxString& busB)
{
    s.Box(170, 118, 160, 30, kAnalyzer, analyzer);
    struct Bus {
        double y; // of the clock line; data is 20 below
        double tapX;
        const char* name;
        const char* clock;
        const char* data;
    };
    // The inputs come as clock A, data A, clock B, data B, and callers must keep that order.
    const Bus buses[2] = {{34, 200, "A", inputs[0], inputs[1]}, {204, 260, "B", inputs[2], inputs[3]}};
    for (const Bus& bus : buses) {
        s.Box(20, bus.y - 24, 90, 60, kBox, wxString("Master ") + bus.name);
        s.Box(390, bus.y - 24, 90, 60, kBox, wxString("Sensor ") + bus.name);
        s.Line(110, bus.y, 390, bus.y, kBusA);
        s.Line(110, bus.y + 20, 390, bus.y + 20, kBusB);
        s.Text("Clock", 150, bus.y - 14, 8);
        s.Text("Data", 150, bus.y + 6, 8);
        s.Dot(bus.tapX, bus.y, kBusA);
        s.Dot(bus.tapX + 20, bus.y + 20, kBusB);
        // Bus A at 34 lies above the analyzer and its taps end at the top edge, 118; bus B at 204
        // lies below and its taps end at 148. These numbers repeat the box drawn first and have to
        // move with it.
        const double edge = bus.y < 118 ? 118 : 148;
        s.Line(bus.tapX, bus.y, bus.tapX, edge, kBusA, 1.5);
        s.Line(bus.tapX + 20, bus.y + 20, bus.tapX + 20, edge, kBusB, 1.5);
        const double labelY = bus.y < 118 ? 90 : 160;
        s.Text(bus.clock, bus.tapX - 28, labelY, 8);
        s.Text(bus.data, bus.tapX + 24, labelY, 8);
    }
    s.Text(busA, 20, 76, 9, true);
    s.Text(busB, 20, 244, 9, true);
}

} // namespace

wxBitmap GetWiringPictureRS485(int code)
{
    return Rs485Picture(code, false);
}

wxBitmap GetWiringPictureRS485Plus(int code)
{
    return Rs485Picture(code, true);
}

wxBitmap GetSsiWiringPicture()
{
    return qvx::common::DrawTransparentBitmap(wxSize(500, 263), [](wxGraphicsContext& gc) {
        Sketch s{gc};
        DrawSsiBuses(s, "Analyzer", {"CH1", "CH2", "CH3", "CH4"}, "SSI Bus A", "SSI Bus B");
    });
}

wxBitmap GetWiringPictureRS232Plus(int index)
{
    if (index == 0) {
        return qvx::common::DrawTransparentBitmap(wxSize(499, 263), [](wxGraphicsContext& gc) {
            Sketch s{gc};
            s.Box(10, 50, 110, 170, kBox, "Control device");
            s.CentredText("(DTE)", 65, 66);
            // The box title holds only the first line, so the second is placed separately on the
            // box's centre, 379 + 55 = 434.
            s.Box(379, 50, 110, 170, kBox, "Communication");
            s.CentredText("device (DCE)", 434, 66, 9, true);
            s.Box(170, 40, 160, 190, kAnalyzer, "QVX-RS232-PLUS");
            s.Text("Port A", 180, 60, 8, true);
            s.Text("Port B", 280, 60, 8, true);
            const char* pins[] = {"DCD", "RXD", "TXD", "DTR", "GND", "DSR", "RTS", "CTS", "RI"};
            for (int pin = 0; pin < 9; ++pin) {
                const double y = 80 + pin * 16;
                // Index 4 is ground and gets the ink colour; of the rest, even indexes are red and
                // odd ones blue, so here the colours carry no polarity.
                const wxColour colour = pin == 4 ? kInk : pin % 2 == 0 ? kBusA : kBusB;
                s.Line(120, y, 170, y, colour, 1.5);
                s.Line(330, y, 379, y, colour, 1.5);
                s.Line(170, y, 330, y, wxColour(200, 200, 200), 1);
                s.Text(wxString::Format("%d %s", pin + 1, pins[pin]), 215, y - 7, 8);
            }
        });
    }
    if (index == 1) {
        return qvx::common::DrawTransparentBitmap(wxSize(500, 263), [](wxGraphicsContext& gc) {
            Sketch s{gc};
            DrawSsiBuses(s, "QVX-RS232-PLUS", {"RTS", "TXD", "CTS", "RXD"}, "SSI data A", "SSI data B");
        });
    }
    // Any other index ends here, so a caller has to be ready for an invalid bitmap.
    return wxNullBitmap;
}

} // namespace qvx::app::settings
