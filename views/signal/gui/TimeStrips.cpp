#include "views/signal/gui/TimeStrips.h"

#include "views/signal/core/RulerScale.h"
#include "views/signal/core/StatusTexts.h"
#include "views/signal/gui/SignalEvents.h"

#include <wx/dcbuffer.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>

#include <algorithm>

namespace qvx::app::signal {

namespace {

const wxColour kFrameLine(173, 170, 173);
const wxColour kFace(255, 251, 247);
const wxColour kShade(231, 227, 231);
const wxColour kTop(214, 215, 214);

void DrawStripBackground(wxDC& dc, const wxSize& size)
{
    dc.SetPen(wxPen(kFrameLine));
    dc.SetBrush(wxBrush(kFace));
    dc.DrawRectangle(0, 0, size.x + 1, size.y);
}

void DrawTopRows(wxDC& dc, int width)
{
    for (int y = 1; y <= 4; ++y) {
        dc.SetPen(wxPen(y <= 2 ? kTop : kShade));
        dc.DrawLine(1, y, width, y);
    }
}

bool ResizeBuffer(wxBitmap& buffer, const wxSize& size)
{
    const wxSize wanted(std::max(size.x, 1), std::max(size.y, 1));
    if (!buffer.IsOk() || buffer.GetSize() != wanted)
        buffer.Create(wanted);
    return buffer.IsOk();
}

// A downward triangle with its tip at (x, 9), the bars of a cursor handle in it.
void DrawHandle(wxDC& dc, int x, int bars, const wxColour& outline, const wxColour& fill)
{
    const wxPoint triangle[] = {{x - 6, 1}, {x + 6, 1}, {x, 9}};
    dc.SetPen(wxPen(outline));
    dc.SetBrush(wxBrush(fill));
    dc.DrawPolygon(3, triangle);
    dc.SetPen(*wxWHITE_PEN);
    if (bars == 1)
        dc.DrawLine(x, 2, x, 6);
    else if (bars == 2) {
        dc.DrawLine(x - 2, 2, x - 2, 5);
        dc.DrawLine(x + 2, 2, x + 2, 5);
    }
}

} // namespace

wxMarker::wxMarker(wxWindow* parent, wxWindowID id)
    : wxWindow(parent, id, wxDefaultPosition, wxSize(12, kHeight), wxFULL_REPAINT_ON_RESIZE, "panel")
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetMinSize(wxSize(-1, kHeight));
    Bind(wxEVT_PAINT, &wxMarker::OnPaint, this);
    Bind(wxEVT_SIZE, &wxMarker::OnSize, this);
    Bind(wxEVT_LEFT_DOWN, &wxMarker::OnLeftDown, this);
    Bind(wxEVT_MOTION, &wxMarker::OnMotion, this);
    Bind(wxEVT_LEFT_UP, &wxMarker::OnLeftUp, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &wxMarker::OnCaptureLost, this);
}

void wxMarker::SetCursorPosition(int index, int px, bool unclamped)
{
    positions_[index & 1] = MarkerPosition(px, GetClientSize().x, unclamped);
    RenderAndShow();
}

void wxMarker::SetSyncPosition(int px)
{
    syncPosition_ = MarkerPosition(px, GetClientSize().x, false);
    RenderAndShow();
}

void wxMarker::ShowSync(bool show)
{
    syncShown_ = show;
    RenderAndShow();
}

void wxMarker::Render()
{
    const wxSize size = GetClientSize();
    if (!ResizeBuffer(buffer_, size))
        return;
    wxMemoryDC dc(buffer_);
    DrawStripBackground(dc, size);
    DrawTopRows(dc, size.x);
    if (syncShown_)
        DrawHandle(dc, syncPosition_, 0, *wxRED, wxColour(255, 255, 0));
    DrawHandle(dc, positions_[0], 1, *wxBLACK, *wxBLACK);
    DrawHandle(dc, positions_[1], 2, *wxBLACK, *wxBLACK);
}

// Drawn into the back buffer; the paint event copies it.
void wxMarker::RenderAndShow()
{
    Render();
    Refresh(false);
}

void wxMarker::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    if (!buffer_.IsOk() || buffer_.GetSize() != GetClientSize())
        Render();
    if (buffer_.IsOk())
        dc.DrawBitmap(buffer_, 0, 0);
}

void wxMarker::OnSize(wxSizeEvent& event)
{
    Render();
    event.Skip();
}

void wxMarker::OnLeftDown(wxMouseEvent& event)
{
    const int handle = MarkerHandleAt(event.GetX(), positions_, GetClientSize().x);
    if (handle < 0)
        return;
    active_ = handle;
    dragging_ = true;
    SetCursor(wxCursor(wxCURSOR_SIZEWE));
    if (!HasCapture())
        CaptureMouse();
}

void wxMarker::OnMotion(wxMouseEvent& event)
{
    const int width = GetClientSize().x;
    if (!dragging_ || !MarkerDragReaches(event.GetX(), width))
        return;
    positions_[active_] = std::clamp(event.GetX(), 0, std::max(0, width - 2));
    wxMarkerEvent moved(this);
    moved.SetEventType(linked_ ? wxEVT_MARKER_MOVE_BOTH : wxEVT_MARKER_MOVE);
    moved.active = active_;
    moved.cursor1 = positions_[0];
    moved.cursor2 = positions_[1];
    GetParent()->GetEventHandler()->ProcessEvent(moved);
    RenderAndShow();
}

void wxMarker::EndDrag()
{
    dragging_ = false;
    SetCursor(wxNullCursor);
}

void wxMarker::OnLeftUp(wxMouseEvent&)
{
    EndDrag();
    if (HasCapture())
        ReleaseMouse();
}

// Another window took the pointer (a dialog, the window manager): the drag ends.
void wxMarker::OnCaptureLost(wxMouseCaptureLostEvent&)
{
    EndDrag();
}

wxRuler::wxRuler(wxWindow* parent, wxWindowID id)
    : wxWindow(parent, id, wxDefaultPosition, wxSize(20, kHeight), wxFULL_REPAINT_ON_RESIZE)
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetMinSize(wxSize(-1, kHeight));
    Bind(wxEVT_PAINT, &wxRuler::OnPaint, this);
    Bind(wxEVT_SIZE, &wxRuler::OnSize, this);
}

void wxRuler::SetCursorPixel(int index, int px)
{
    cursors_[index & 1] = px;
    Render();
    Refresh(false);
}

void wxRuler::SetRange(std::int64_t start, std::int64_t end, std::int64_t nsPerPixel)
{
    start_ = start;
    end_ = end;
    nsPerPixel_ = std::max<std::int64_t>(nsPerPixel, 1);
    Render();
    Refresh(false);
}

void wxRuler::Render()
{
    const wxSize size = GetClientSize();
    if (!ResizeBuffer(buffer_, size))
        return;
    wxMemoryDC dc(buffer_);
    DrawStripBackground(dc, size);
    marks_ = RulerScale::Marks(start_, end_, nsPerPixel_, size.x);
    const RulerMarks& marks = marks_;
    // After the recorded data the ruler is shaded.
    if (marks.shadeFrom < size.x) {
        dc.SetPen(wxPen(kFrameLine));
        dc.SetBrush(wxBrush(kShade));
        const int from = std::max(0, marks.shadeFrom);
        dc.DrawRectangle(from, 0, size.x - from + 1, size.y);
    }
    DrawTopRows(dc, size.x);
    dc.SetPen(*wxBLACK_PEN);
    dc.SetFont(wxFont(wxFontInfo(10).Family(wxFONTFAMILY_SWISS)));
    dc.SetTextForeground(*wxBLACK);
    for (const RulerTick& tick : marks.ticks) {
        dc.DrawLine(tick.x, 1, tick.x, 8);
        dc.DrawText(wxString::FromUTF8(DurationText(tick.time)), tick.x + 2, 5);
    }
    for (int x = marks.firstSmallTick; x < size.x; x += RulerScale::kMinorSpacing)
        dc.DrawLine(x, 1, x, 5);
    dc.SetPen(wxPen(*wxBLACK, 1, wxPENSTYLE_DOT));
    for (int c : cursors_)
        dc.DrawLine(c + 1, 1, c + 1, size.y - 1);
}

void wxRuler::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    if (!buffer_.IsOk() || buffer_.GetSize() != GetClientSize())
        Render();
    if (buffer_.IsOk())
        dc.DrawBitmap(buffer_, 0, 0);
}

void wxRuler::OnSize(wxSizeEvent& event)
{
    Render();
    event.Skip();
}

} // namespace qvx::app::signal
