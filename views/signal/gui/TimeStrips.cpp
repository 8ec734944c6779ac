/*
 * Draws the cursor marker bar and the time ruler, each into its own back buffer. Setters store the
 * new state, mark the buffer stale and ask for a repaint; the paint handler then draws what is
 * stale once and copies the bitmap, so several changes between two paints cost one drawing. The
 * ruler also remembers which rectangle is stale and draws only that part. Dragging a handle in the
 * marker bar changes its position there first and then reports it to the parent synchronously.
 */
#include "views/signal/gui/TimeStrips.h"

#include "views/signal/core/RulerScale.h"
#include "views/signal/core/StatusTexts.h"
#include "views/signal/gui/SignalEvents.h"

#include <wx/dcbuffer.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/graphics.h>

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace qvx::app::signal {

namespace {

// A paint's drawing context takes the window's font and colours; held as the
// strip's own, the theme is not asked for them on every paint.
void HoldAttributes(wxWindow* window)
{
    window->SetOwnFont(window->GetFont());
    window->SetOwnForegroundColour(window->GetForegroundColour());
    window->SetOwnBackgroundColour(window->GetBackgroundColour());
}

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

// Keeps at least one pixel each way, since a bitmap cannot have a zero side. A recreated buffer
// has lost its picture, so the caller must draw all of it again.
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
    // Six pixels to each side of x; the white bars go on last because the fill would cover them.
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

// Collects the ticks that touch the part, with one column to spare on each side, and strokes them
// together. With ticks from 3 every 10 pixels and a part covering columns 100 to 149, those at 103
// to 143 are drawn.
void StrokeSmallTicks(wxDC& dc, wxGraphicsContext* gc, int first, int width, const wxRect& part)
{
    std::vector<wxPoint2DDouble> from, to;
    for (int x = first; x < width && x <= part.GetRight() + 1; x += RulerScale::kMinorSpacing) {
        if (x < part.x - 1)
            continue;
        from.emplace_back(x, 1);
        to.emplace_back(x, 5);
    }
    if (gc != nullptr && !from.empty())
        gc->StrokeLines(from.size(), from.data(), to.data());
    else
        for (std::size_t i = 0; i < from.size(); ++i)
            dc.DrawLine(static_cast<int>(from[i].m_x), 1, static_cast<int>(from[i].m_x), 5);
}

} // namespace

// The mask owns its surface, which is why the class cannot be copied.
SmallTickMask::~SmallTickMask()
{
    if (mask_ != nullptr)
        cairo_surface_destroy(mask_);
}

// The mask has a tick in its column 0 and is laid down at `first`, so one mask serves every scroll
// position. It is rebuilt only when the strip outgrows it: built for width 500 it is 510 wide,
// still serves 505, and is replaced at 511.
bool SmallTickMask::Paint(cairo_t* cairo, int first, int width)
{
    if (cairo == nullptr || width <= 0)
        return false;
    cairo_matrix_t matrix;
    cairo_get_matrix(cairo, &matrix);
    // The mask holds finished pixel coverage. Scaling, rotating or a fractional offset would
    // resample it and blur the ticks, so the caller has to stroke them instead.
    if (matrix.xx != 1 || matrix.yy != 1 || matrix.xy != 0 || matrix.yx != 0 || matrix.x0 != std::floor(matrix.x0) ||
        matrix.y0 != std::floor(matrix.y0))
        return false;
    first = std::max(first, 0);
    if (mask_ == nullptr || width_ < width) {
        if (mask_ != nullptr)
            cairo_surface_destroy(mask_);
        width_ = width + RulerScale::kMinorSpacing;
        // Eight rows hold the whole stroke: with the half-pixel offset and round caps it reaches
        // from row 1 to the end of row 5.
        mask_ = cairo_image_surface_create(CAIRO_FORMAT_A8, width_, 8);
        // The strokes of the graphics context's pen: its half-pixel offset
        // puts a 1-pixel line on the pixels' centres.
        cairo_t* ticks = cairo_create(mask_);
        cairo_set_source_rgb(ticks, 0, 0, 0);
        cairo_set_line_width(ticks, 1);
        cairo_set_line_cap(ticks, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_join(ticks, CAIRO_LINE_JOIN_ROUND);
        cairo_translate(ticks, 0.5, 0.5);
        for (int x = 0; x < width_; x += RulerScale::kMinorSpacing) {
            cairo_move_to(ticks, x, 1);
            cairo_line_to(ticks, x, 5);
        }
        cairo_stroke(ticks);
        cairo_destroy(ticks);
        cairo_surface_flush(mask_);
    }
    // The clip and the source colour must not stay on the context, because the ruler goes on
    // drawing its cursor lines through it.
    cairo_save(cairo);
    // Only the ticks below the width.
    cairo_rectangle(cairo, first, 0, std::max(width - first, 0), 8);
    cairo_clip(cairo);
    cairo_set_source_rgb(cairo, 0, 0, 0);
    cairo_mask_surface(cairo, mask_, first, 0);
    cairo_restore(cairo);
    return true;
}

wxMarker::wxMarker(wxWindow* parent, wxWindowID id)
    : wxWindow(parent, id, wxDefaultPosition, wxSize(12, kHeight), wxFULL_REPAINT_ON_RESIZE, "panel")
{
    // The paint handler covers the whole strip from the buffer, so no background is erased first,
    // which would flicker.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetMinSize(wxSize(-1, kHeight));
    HoldAttributes(this);
    Bind(wxEVT_PAINT, &wxMarker::OnPaint, this);
    Bind(wxEVT_SIZE, &wxMarker::OnSize, this);
    Bind(wxEVT_LEFT_DOWN, &wxMarker::OnLeftDown, this);
    Bind(wxEVT_MOTION, &wxMarker::OnMotion, this);
    Bind(wxEVT_LEFT_UP, &wxMarker::OnLeftUp, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &wxMarker::OnCaptureLost, this);
}

// The lowest bit of the index picks the cursor, so no index leaves the array. The comparison uses
// the position after MarkerPosition has adjusted it to the present width; an unchanged result asks
// for no paint.
void wxMarker::SetCursorPosition(int index, int px, bool unclamped)
{
    const std::int32_t position = MarkerPosition(px, GetClientSize().x, unclamped);
    if (positions_[index & 1] == position)
        return;
    positions_[index & 1] = position;
    RenderAndShow();
}

// Also kept while the sync handle is hidden, so that showing it again puts it at the latest
// position.
void wxMarker::SetSyncPosition(int px)
{
    const int position = MarkerPosition(px, GetClientSize().x, false);
    if (syncPosition_ == position)
        return;
    syncPosition_ = position;
    RenderAndShow();
}

void wxMarker::ShowSync(bool show)
{
    if (syncShown_ == show)
        return;
    syncShown_ = show;
    RenderAndShow();
}

// The sync handle is drawn first and the second cursor last, so where handles overlap the cursors
// stay visible. If the buffer cannot be created, stale_ stays set and the next paint tries again.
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
    stale_ = false;
}

// Drawn into the back buffer by the next paint, however often it changes before.
void wxMarker::RenderAndShow()
{
    stale_ = true;
    Refresh(false);
}

void wxMarker::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    if (stale_ || !buffer_.IsOk() || buffer_.GetSize() != GetClientSize())
        Render();
    if (buffer_.IsOk())
        dc.DrawBitmap(buffer_, 0, 0);
}

// Only marks the buffer: the window repaints fully on a resize, and that paint draws at the new
// size.
void wxMarker::OnSize(wxSizeEvent& event)
{
    stale_ = true;
    event.Skip();
}

// A press beside the handles starts nothing. Capturing the pointer keeps motion and the button's
// release coming to the bar when the drag leaves its few rows.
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
    // At width 300 the handle stays within 0 to 298. The inner max keeps the upper bound from
    // falling below the lower one on a strip narrower than two pixels, which std::clamp does not
    // allow.
    positions_[active_] = std::clamp(event.GetX(), 0, std::max(0, width - 2));
    wxMarkerEvent moved(this);
    // The constructor set the single-cursor type; linked cursors replace it. Both positions travel
    // either way, already updated, and `active` tells which handle is held.
    moved.SetEventType(linked_ ? wxEVT_MARKER_MOVE_BOTH : wxEVT_MARKER_MOVE);
    moved.active = active_;
    moved.cursor1 = positions_[0];
    moved.cursor2 = positions_[1];
    GetParent()->GetEventHandler()->ProcessEvent(moved);
    RenderAndShow();
}

// Does not release the pointer, because it also serves the lost capture, where there is nothing
// left to release.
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
    : wxWindow(parent, id, wxDefaultPosition, wxSize(20, kHeight), wxFULL_REPAINT_ON_RESIZE),
      font_(wxFontInfo(10).Family(wxFONTFAMILY_SWISS))
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetMinSize(wxSize(-1, kHeight));
    HoldAttributes(this);
    Bind(wxEVT_PAINT, &wxRuler::OnPaint, this);
    Bind(wxEVT_SIZE, &wxRuler::OnSize, this);
}

// A cursor line is drawn over everything else, so its old column has to be rebuilt; the whole
// strip is marked rather than the two columns.
void wxRuler::SetCursorPixel(int index, int px)
{
    if (cursors_[index & 1] == px)
        return;
    cursors_[index & 1] = px;
    Invalidate(wxRect(GetClientSize()));
}

// Compares the resulting marks, not the arguments, so a change too small to move a mark paints
// nothing. The scale is held at 1 or more, so no zero or negative value reaches the calculation.
void wxRuler::SetRange(std::int64_t start, std::int64_t end, std::int64_t nsPerPixel)
{
    start_ = start;
    end_ = end;
    nsPerPixel_ = std::max<std::int64_t>(nsPerPixel, 1);
    const RulerMarks before = marks_;
    marks_ = RulerScale::Marks(start_, end_, nsPerPixel_, GetClientSize().x);
    if (marks_ == before)
        return; // the same picture
    const wxSize size = GetClientSize();
    // If the shading moves from column 200 to 260, columns 199 to 260 are drawn again; the extra
    // column on each side takes in the shade's border line. With both ends beyond the right edge
    // the rectangle is empty and Invalidate drops it.
    if (marks_.ticks == before.ticks && marks_.firstSmallTick == before.firstSmallTick) {
        // Only the end of the recorded data moved: the columns between.
        const int from = std::clamp(std::min(before.shadeFrom, marks_.shadeFrom) - 1, 0, size.x);
        const int to = std::clamp(std::max(before.shadeFrom, marks_.shadeFrom) + 1, 0, size.x);
        Invalidate(wxRect(from, 0, to - from, size.y));
        return;
    }
    Invalidate(wxRect(size));
}

// The next paint draws the part again; parts asked for meanwhile add up.
void wxRuler::Invalidate(const wxRect& part)
{
    if (part.IsEmpty())
        return;
    // The union is one bounding rectangle, so two distant parts also bring in what lies between
    // them.
    stale_.Union(part);
    RefreshRect(part, false);
}

void wxRuler::Render()
{
    const wxSize size = GetClientSize();
    if (!ResizeBuffer(buffer_, size))
        return;
    // Intersect trims stale_ in place, and the result is copied before stale_ is cleared. An empty
    // stale area stands for the whole strip here.
    const wxRect part = stale_.IsEmpty() ? wxRect(size) : stale_.Intersect(wxRect(size));
    stale_ = wxRect();
    wxMemoryDC dc(buffer_);
    wxDCClipper clip(dc, part);
    // Everything below uses full-strip coordinates and the clipper holds it to the part; pixels
    // outside keep the earlier drawing.
    DrawStripBackground(dc, size);
    const RulerMarks& marks = marks_;
    // After the recorded data the ruler is shaded.
    if (marks.shadeFrom < size.x) {
        dc.SetPen(wxPen(kFrameLine));
        dc.SetBrush(wxBrush(kShade));
        const int from = std::max(0, marks.shadeFrom);
        dc.DrawRectangle(from, 0, size.x - from + 1, size.y);
    }
    // After the shading, which would otherwise cover these rows.
    DrawTopRows(dc, size.x);
    dc.SetPen(*wxBLACK_PEN);
    dc.SetFont(font_);
    dc.SetTextForeground(*wxBLACK);
    wxGraphicsContext* gc = dc.GetGraphicsContext();
    auto* cairo = gc != nullptr ? static_cast<cairo_t*>(gc->GetNativeContext()) : nullptr;
    // A null context when shortcuts are off or the DC has no native one; the loop then draws the
    // labels the ordinary way.
    composer_.Begin(shortcuts_ ? cairo : nullptr, font_);
    for (const RulerTick& tick : marks.ticks) {
        // A label stays well within two labelled ticks.
        if (tick.x > part.GetRight() || tick.x + 2 * RulerScale::kMajorSpacing < part.x)
            continue;
        dc.DrawLine(tick.x, 1, tick.x, 8);
        // From the glyphs of its characters, as the toolkit would draw it;
        // else by the graphics context as the DC would, without the DC's
        // measuring of each text for its bounding box.
        const std::string text = DurationText(tick.time);
        if (shortcuts_ && cairo != nullptr) {
            cairo_set_source_rgb(cairo, 0, 0, 0);
            if (composer_.Draw(text, tick.x + 2, 5))
                continue;
        }
        const wxString label = wxString::FromUTF8(text);
        if (gc != nullptr)
            gc->DrawText(label, tick.x + 2, 5);
        else
            dc.DrawText(label, tick.x + 2, 5);
    }
    composer_.Begin(nullptr, font_); // the context goes with the DC
    // The small ticks from their mask, or as one path: a stroke each costs
    // far more than its pixels.
    if (shortcuts_ && tickMask_.Paint(cairo, marks.firstSmallTick, size.x))
        ++ticksMasked_;
    else
        StrokeSmallTicks(dc, gc, marks.firstSmallTick, size.x, part);
    // Last, so the cursors lie over ticks, labels and shading.
    dc.SetPen(wxPen(*wxBLACK, 1, wxPENSTYLE_DOT));
    for (int c : cursors_)
        dc.DrawLine(c + 1, 1, c + 1, size.y - 1);
}

// A buffer of the wrong size will be replaced and start empty, so a small stale part has to grow
// to the whole strip first. With nothing stale the paint is just the copy.
void wxRuler::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    if (!buffer_.IsOk() || buffer_.GetSize() != GetClientSize())
        stale_ = wxRect(GetClientSize());
    if (!stale_.IsEmpty())
        Render();
    if (buffer_.IsOk())
        dc.DrawBitmap(buffer_, 0, 0);
}

// The marks depend on the width. Working them out here keeps Marks() true at once and gives the
// next SetRange the right marks to compare with.
void wxRuler::OnSize(wxSizeEvent& event)
{
    marks_ = RulerScale::Marks(start_, end_, nsPerPixel_, GetClientSize().x);
    stale_ = wxRect(GetClientSize());
    event.Skip();
}

} // namespace qvx::app::signal
