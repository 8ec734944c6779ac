/*
 * Draws the signal rows with their label cells into a back buffer and turns mouse input into row
 * edits, zoom bands and pans. Redraw is the centre: it lays the rows out, takes a snapshot of look
 * and content, compares it with what was last drawn, and renders either the whole canvas or only
 * the damaged columns of each row. Paint events copy the buffer. The picture, rows and ruler
 * settings are held by pointer and belong to the caller, so they must outlive the canvas; changes
 * the user makes in a label cell are written to those rows and then announced with SendModify.
 */
#include "views/signal/gui/wxSignals.h"

#include "libqvxcommon/core/AppConstants.h"
#include "libqvxcommon/gui/ColourBlend.h"
#include "libqvxcommon/gui/ColourPrompt.h"
#include "views/signal/gui/SignalControlDialog.h"
#include "views/signal/gui/RowColour.h"
#include "views/signal/gui/SignalEvents.h"

#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/graphics.h>
#include <wx/log.h>
#include <wx/renderer.h>
#include <wx/settings.h>

#include <algorithm>
#include <cmath>

namespace qvx::app::signal {

namespace {

// The tile size must stay a multiple of the grid spacing, or the grid would break where two tiles
// meet.
constexpr int kTileSize = 100;
constexpr int kGridSpacing = 10;

wxRect ToRect(const PixelRect& r)
{
    return wxRect(r.x, r.y, r.width, r.height);
}

// At least 10, so the fonts derived from it, 2 and 4 points smaller, never go below 8 and 6.
int BaseFontSize()
{
    return std::max(10, wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT).GetPointSize());
}

wxBitmap MakeTile(const wxColour& paper, const wxColour& grid)
{
    wxBitmap tile(kTileSize, kTileSize);
    wxMemoryDC dc(tile);
    dc.SetBackground(wxBrush(paper));
    dc.Clear();
    wxPen pen(grid, 1, wxPENSTYLE_DOT);
    pen.SetCap(wxCAP_BUTT);
    dc.SetPen(pen);
    for (int i = 0; i < kTileSize; i += kGridSpacing) {
        dc.DrawLine(i, 0, i, kTileSize);
        dc.DrawLine(0, i, kTileSize, i);
    }
    return tile;
}

} // namespace

// Stores the pointers without copying. The rows must already be filled in, since the layout below
// reads them.
wxSignals::wxSignals(wxWindow* parent, wxWindowID id, const SignalPicture* picture, SignalLine* rows,
                     const FrameRulerSettings* ruler)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxWANTS_CHARS | wxFULL_REPAINT_ON_RESIZE, "panel"),
      picture_(picture), rows_(rows), ruler_(ruler), buffer_(100, 100)
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    // Held as the canvas's own: a paint's drawing context takes them, and the
    // theme would be asked for them on every paint.
    SetOwnFont(GetFont());
    SetOwnForegroundColour(GetForegroundColour());
    SetOwnBackgroundColour(GetBackgroundColour());
    const int base = BaseFontSize();
    labelFont_ = wxFont(wxFontInfo(base - 2).Family(wxFONTFAMILY_SWISS).Bold());
    smallFont_ = wxFont(wxFontInfo(base - 4).Family(wxFONTFAMILY_SWISS).Bold());
    for (auto& tile : tiles_)
        tile = MakeTile(*wxWHITE, wxColour(192, 192, 192));
    LayoutRows(GetClientSize());
    Bind(wxEVT_PAINT, &wxSignals::OnPaint, this);
    Bind(wxEVT_SIZE, &wxSignals::OnSize, this);
    Bind(wxEVT_LEFT_DOWN, &wxSignals::OnLeftDown, this);
    Bind(wxEVT_LEFT_UP, &wxSignals::OnLeftUp, this);
    Bind(wxEVT_MOTION, &wxSignals::OnMotion, this);
    Bind(wxEVT_MOUSEWHEEL, &wxSignals::OnWheel, this);
    Bind(wxEVT_ENTER_WINDOW, &wxSignals::OnEnter, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &wxSignals::OnCaptureLost, this);
    // Mouse and key events do not climb to the parent by themselves, so these two are handed on
    // explicitly.
    Bind(wxEVT_KEY_DOWN, &wxSignals::PassToParent, this);
    Bind(wxEVT_RIGHT_DOWN, &wxSignals::PassToParent, this);
}

// Divides the height among the visible rows. firstRow_ is the row asked for, layout_.firstRow the
// one the layout settled on, and the code that maps slots to rows uses the latter. The listener
// runs in the middle of Redraw or a size event, and only when the counts or the first row changed.
void wxSignals::LayoutRows(const wxSize& size)
{
    int visible = 0;
    for (int i = 0; i < kRowCount; ++i)
        visible += rows_[i].visible ? 1 : 0;
    const RowLayout before = layout_;
    layout_ = qvx::app::signal::LayoutRows(size.y, visible, firstRow_);
    const bool changed = before.rowsLaidOut != layout_.rowsLaidOut || before.rowsHidden != layout_.rowsHidden ||
        before.firstRow != layout_.firstRow;
    // A canvas not laid out yet (no height) has no rows to scroll to: telling
    // would show the row scroll bar until the window gets its size.
    if (changed && layoutListener_ && size.y > 0)
        layoutListener_(layout_);
}

void wxSignals::SetFirstRow(int row)
{
    firstRow_ = std::max(row, 0);
    Redraw();
}

void wxSignals::ShowSyncMarker(bool show)
{
    syncShown_ = show;
    Redraw();
}

// Stores the region with its ends in order, because drawing takes last - first + 1 as the width:
// 50 and 20 become 20 to 50, 31 columns. An index out of range is ignored. It becomes visible with
// the next Redraw, which the caller has to ask for; the same goes for ClearRegions.
void wxSignals::SetRegion(int index, const CanvasRegion& region)
{
    if (index < 0 || index >= static_cast<int>(regions_.size()))
        return;
    regions_[static_cast<std::size_t>(index)] = region;
    CanvasRegion& r = regions_[static_cast<std::size_t>(index)];
    if (r.first > r.last)
        std::swap(r.first, r.last);
}

void wxSignals::ClearRegions()
{
    regions_.fill(CanvasRegion{});
}

// Tiles belong to the signal number, not to the place in the list, so a row that moves keeps its
// grid. Bitmaps are not compared; the counter enters the look instead and makes the next Redraw a
// whole one.
void wxSignals::SetGridColours(const SignalLine& row)
{
    if (row.signalNumber >= 0 && row.signalNumber < kRowCount) {
        tiles_[static_cast<std::size_t>(row.signalNumber)] =
            MakeTile(ToColour(row.paperColour), ToColour(row.gridColour));
        ++tileChanges_;
    }
}

void wxSignals::SetYScale(int percent)
{
    yScale_ = std::clamp(percent, 1, 100);
    Redraw();
}

void wxSignals::SetHandMode(bool hand)
{
    hand_ = hand;
    SetCursor(hand ? wxCursor(wxCURSOR_HAND) : wxNullCursor);
}

// Slots count displayed rows from the top of the canvas, indexes count all rows. With row 1 hidden
// and the first visible row scrolled off, slot 0 gives index 2. Returns -1 when no row is there.
int wxSignals::RowIndexAtSlot(int slot) const
{
    if (slot < 0 || slot >= layout_.rowsLaidOut)
        return -1;
    slot += layout_.firstRow;
    int seen = 0;
    for (int i = 0; i < kRowCount; ++i) {
        if (!rows_[i].visible)
            continue;
        if (seen == slot)
            return i;
        ++seen;
    }
    return -1;
}

// Gathers the state whose change calls for a whole render. New state that affects the drawing must
// enter here or in TakeContent, else Redraw would see no difference and leave old pixels standing.
wxSignals::Look wxSignals::CurrentLook(const wxSize& size) const
{
    Look look;
    look.size = size;
    look.rowHeight = layout_.rowHeight;
    look.rowsLaidOut = layout_.rowsLaidOut;
    look.firstRow = layout_.firstRow;
    look.rows.assign(rows_, rows_ + kRowCount);
    look.yScale = yScale_;
    look.bitWidth = bitWidth_;
    look.ruler = *ruler_;
    look.regionOpacity = regionOpacity_;
    look.selectionOpacity = selectionOpacity_;
    look.hand = hand_;
    look.held = held_;
    // The pointer positions count only while the button is held; otherwise leftovers of an earlier
    // drag would take part in the comparison.
    if (held_) {
        look.press = press_;
        look.current = current_;
    }
    look.tiles = tileChanges_;
    return look;
}

// Takes the content that is compared column by column. The canvas only points at the picture and
// boxes, so without a snapshot there would be nothing earlier to compare with once their owner has
// changed them.
void wxSignals::TakeContent(WaveContent& content) const
{
    if (picture_ != nullptr)
        content.picture = *picture_;
    else
        content.picture.Clear();
    for (int channel = 0; channel < 2; ++channel)
        content.boxes[static_cast<std::size_t>(channel)].Take(boxes_[channel]);
    std::copy(markers_, markers_ + 4, content.markers.begin());
    content.syncShown = syncShown_;
    content.regions = regions_;
}

void wxSignals::Redraw()
{
    const wxSize size = GetClientSize();
    const wxSize wanted(std::max(size.x, 1), std::max(size.y, 1));
    // The label following a dragged row can lie across any rows and is unknown to the column
    // comparison, so every step of such a drag draws everything.
    bool whole = !drawnValid_ || dragRow_ >= 0;
    if (buffer_.GetSize() != wanted) {
        buffer_.Create(wanted);
        whole = true;
    }
    LayoutRows(size);
    // Measured once, 0 meaning not yet. A label can be wider than its box, so a changed box
    // damages columns up to this far: a text 40 pixels wide gives 2 + 40 + 4 = 46. The DC has its
    // own scope because a bitmap can be selected into only one DC at a time.
    if (labelReach_ == 0) {
        wxMemoryDC dc(buffer_);
        dc.SetFont(smallFont_);
        labelReach_ = 2 + dc.GetTextExtent("WWW#W").x + 4;
    }
    // The two lists run in parallel: entry i of each is the same displayed row, and the spans
    // further down follow the same order.
    std::vector<int> shown;
    std::vector<PixelRect> rects;
    for (int slot = 0; slot < layout_.rowsLaidOut; ++slot) {
        const int index = RowIndexAtSlot(slot);
        if (index < 0)
            break;
        shown.push_back(index);
        rects.push_back(layout_.Row(slot, size.x));
    }
    TakeContent(*next_);
    // Must come after LayoutRows, since the look includes the row height and the first row.
    whole = whole || !(CurrentLook(size) == drawnLook_);
    const std::int32_t columns = std::max(size.x - kLabelWidth + 1, 0);
    // The second reach allows for the rounded ends of a box, whose radius is a quarter of the
    // lane. In a row 80 high it is 22 pixels, while the radius at full scale is 18.
    const WaveDamage damage =
        CompareWaves(*drawn_, *next_, columns, WaveReach{labelReach_, layout_.rowHeight / 4 + 2});
    // The frame ruler starts at cursor 1, so its cells shift along the row with it, far beyond the
    // cursor's own columns.
    if (damage.cursor1Moved)
        for (int index : shown)
            whole = whole || rows_[index].frameRuler != 0;
    if (whole) {
        RenderWhole(shown, rects);
    } else {
        std::vector<ColumnSpan> spans;
        bool any = false;
        for (int index : shown) {
            // Boxes count for a row only if it shows that channel and the channel has a list, so
            // the other channel's changes cost it nothing.
            const SignalLine& row = rows_[index];
            spans.push_back(damage.RowSpan(row.signalNumber, row.dataFrameA != 0 && boxes_[0] != nullptr,
                                           row.dataFrameB != 0 && boxes_[1] != nullptr));
            any = any || !spans.back().IsEmpty();
        }
        if (any)
            RenderStrips(shown, rects, spans);
    }
    // Swapping makes the snapshot just taken the base of the next comparison without copying it
    // back.
    std::swap(drawn_, next_);
    // DrawLabel may have changed the compact flags during the render. A look taken earlier would
    // differ from the next one by those flags and force another whole render.
    drawnLook_ = CurrentLook(size); // with the rows' compact flags the labels set
    drawnValid_ = true;
}

// On GTK 3 every change between drawing through a DC and touching the pixels
// converts the whole buffer (a cairo surface one way, a pixbuf the other), so
// the rows are drawn in passes: all through one DC, then the cursors' columns
// of all, then what lies over them.
void wxSignals::RenderWhole(const std::vector<int>& shown, const std::vector<PixelRect>& rects)
{
    const ColumnSpan all{0, std::max(buffer_.GetWidth() - kLabelWidth + 1, 0)};
    {
        // This DC must be gone before DrawOverRow runs, which selects the buffer into DCs of its
        // own and reads its pixels.
        wxMemoryDC dc(buffer_);
        dc.SetBackground(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE)));
        dc.Clear();
        for (std::size_t i = 0; i < shown.size(); ++i) {
            DrawLabel(dc, rows_[shown[i]], rects[i]);
            DrawWaves(dc, rows_[shown[i]], rects[i], all);
        }
        std::vector<wxRect> areas;
        for (const PixelRect& r : rects)
            areas.push_back(ToRect(r));
        InvertCursorColumns(dc, areas);
    }
    const wxRect everything(buffer_.GetSize());
    for (std::size_t i = 0; i < shown.size(); ++i)
        DrawOverRow(rows_[shown[i]], rects[i], i == 0, everything);
    if (dragRow_ >= 0) {
        // The row being moved follows the pointer as a label in the buffer.
        wxMemoryDC dc(buffer_);
        dc.SetFont(labelFont_);
        dc.SetTextForeground(*wxBLACK);
        dc.SetTextBackground(wxColour(255, 255, 225));
        dc.SetBackgroundMode(wxBRUSHSTYLE_SOLID);
        dc.DrawText(_("Move ") + rows_[dragRow_].name, dragAt_.x, dragAt_.y - 20);
    }
    ++renders_;
    ++fullRenders_;
    lastRepaint_ = everything;
    Refresh(false);
}

// Draws the same passes as RenderWhole, but only within each row's damaged columns. The label
// cells are not touched, because a change to them shows up in the look and leads to a whole
// render.
void wxSignals::RenderStrips(const std::vector<int>& shown, const std::vector<PixelRect>& rects,
                             const std::vector<ColumnSpan>& spans)
{
    const wxRect bounds(buffer_.GetSize());
    std::vector<wxRect> strips(shown.size());
    {
        wxMemoryDC dc(buffer_);
        for (std::size_t i = 0; i < shown.size(); ++i) {
            if (spans[i].IsEmpty())
                continue;
            const PixelRect& r = rects[i];
            // A span from 10 to 30, its end not included, gives a strip 20 columns wide starting
            // 10 to the right of the label.
            strips[i] =
                wxRect(kLabelWidth + spans[i].first, r.y, spans[i].end - spans[i].first, r.height).Intersect(bounds);
            if (strips[i].IsEmpty())
                continue;
            // The markers' lines reach one pixel below their row: the next row
            // covers it, below the last one it stays on the background.
            wxRect reach = strips[i];
            if (i + 1 == shown.size() && r.y + r.height < bounds.height) {
                reach.height += 1;
                dc.SetPen(*wxTRANSPARENT_PEN);
                dc.SetBrush(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE)));
                dc.DrawRectangle(reach.x, r.y + r.height, reach.width, 1);
            }
            // Row borders, text and markers are drawn at full length whatever the span, so the
            // clipper is what keeps them inside the strip.
            wxDCClipper clip(dc, reach);
            DrawWaves(dc, rows_[shown[i]], r, spans[i]);
        }
        // Only the strips drawn afresh are inverted. Cursor columns elsewhere are already inverted
        // in the buffer, and a second time would make them vanish.
        std::vector<wxRect> areas;
        for (const wxRect& strip : strips)
            if (!strip.IsEmpty())
                areas.push_back(strip);
        InvertCursorColumns(dc, areas);
    }
    wxRect repaint;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        if (strips[i].IsEmpty())
            continue;
        // Blending reads what is in the buffer, so it too is held to the strip; outside it the
        // colour would be laid on twice.
        DrawOverRow(rows_[shown[i]], rects[i], i == 0, strips[i]);
        // The union is only the recorded extent of this render; the window is asked to repaint
        // strip by strip.
        repaint.Union(strips[i]);
        RefreshRect(strips[i], false);
    }
    ++renders_;
    lastRepaint_ = repaint;
}

// Draws one row from back to front: paper or grid, data boxes, border lines, trace, notice and
// markers. The amplitude is the trace's swing to either side of the middle: height 80 at a scale
// of 50 gives (40 - 3) * 50 / 100 = 18.
void wxSignals::DrawWaves(wxDC& dc, const SignalLine& row, const PixelRect& r, const ColumnSpan& span)
{
    const int x0 = kLabelWidth;
    const int w = r.width;
    const int amplitude = (r.height / 2 - 3) * yScale_ / 100;
    const wxRect wave(x0, r.y, std::max(w - x0, 0), r.height);
    if (!row.grid) {
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(ToColour(row.paperColour)));
        dc.DrawRectangle(x0, r.y, w, r.height);
    } else if (wave.width > 0) {
        const wxBitmap& tile = tiles_[static_cast<std::size_t>(row.signalNumber & 7)];
        wxDCClipper clip(dc, wave);
        // Tiles are counted from the row's corner, never from the span, so a strip's grid meets
        // the grid around it. For a span from 150 to 160 only the tile at offset 100 is drawn.
        for (int ty = r.y; ty < r.y + r.height; ty += kTileSize)
            for (int tx = x0; tx < x0 + w; tx += kTileSize)
                if (tx + kTileSize > x0 + span.first && tx < x0 + span.end)
                    dc.DrawBitmap(tile, tx, ty);
    }
    DrawBoxes(dc, row, r, amplitude, span);
    dc.SetPen(wxPen(wxColour(192, 192, 192)));
    dc.DrawLine(x0, r.y, x0 + w - 2, r.y);
    dc.DrawLine(x0, r.y + r.height - 1, x0 + w - 2, r.y + r.height - 1);
    DrawTrace(dc, row, r, span);
    if (!row.notice.empty()) {
        dc.SetFont(smallFont_);
        dc.SetTextForeground(ToColour(row.signalColour));
        dc.DrawText(row.notice, x0 + 2, r.y + 2);
    }
    if (syncShown_) {
        dc.SetPen(*wxRED_PEN);
        dc.DrawLine(x0 + markers_[2], r.y, x0 + markers_[2], r.y + r.height);
    }
    // Zero or less means there is no such marker; others are drawn one column to the left of their
    // value.
    if (markers_[3] > 0) {
        dc.SetPen(*wxLIGHT_GREY_PEN);
        dc.DrawLine(x0 + markers_[3] - 1, r.y, x0 + markers_[3] - 1, r.y + r.height);
    }
}

// Lays the frame ruler, the regions and the selection over a finished row. It opens a DC only
// where needed and closes it before each BlendRect, which has to read the buffer's pixels.
void wxSignals::DrawOverRow(const SignalLine& row, const PixelRect& r, bool firstRow, const wxRect& strip)
{
    const int x0 = kLabelWidth;
    if (row.frameRuler) {
        wxMemoryDC dc(buffer_);
        wxDCClipper clip(dc, strip);
        DrawRulerCells(dc, r);
    }
    if (r.IsEmpty())
        return;
    for (std::size_t i = 0; i < regions_.size(); ++i) {
        const CanvasRegion& region = regions_[i];
        if (!region.visible)
            continue;
        // Both ends belong to the region, hence the + 1: 20 to 50 covers 31 columns.
        const wxRect rect(x0 + region.first, r.y, region.last - region.first + 1, r.height);
        const wxRect cut = rect.Intersect(strip);
        if (cut.IsEmpty())
            continue;
        BlendRect(cut, qvx::common::GetRegionColour(static_cast<std::uint32_t>(i)), regionOpacity_);
        // The name appears once, in the topmost displayed row. It is placed from the whole region
        // and clipped to the cut, so a partial redraw puts the letters where they already were.
        if (firstRow && !region.name.empty()) {
            wxMemoryDC dc(buffer_);
            wxDCClipper clip(dc, cut);
            dc.SetFont(labelFont_);
            dc.SetTextForeground(ToColour(row.signalColour));
            dc.DrawText(region.name, rect.x + 2, r.y + 2);
        }
    }
    // press_ and current_ are canvas coordinates, so unlike the regions they get no label width
    // added. In hand mode a held button means a pan and shows no band.
    if (held_ && !hand_) {
        const int left = std::min(press_.x, current_.x);
        const int right = std::max(press_.x, current_.x);
        BlendRect(wxRect(left, r.y, right - left + 1, r.height).Intersect(strip), *wxWHITE, selectionOpacity_);
    }
}

// Besides drawing, this decides whether the row is too low for its check boxes and stores that in
// row.compact, which LabelAction later uses to find what was clicked. That is why the row is not
// const.
void wxSignals::DrawLabel(wxDC& dc, SignalLine& row, const PixelRect& r)
{
    const LabelCell cell(r);
    wxRendererNative& renderer = wxRendererNative::Get();
    renderer.DrawPushButton(this, dc, ToRect(cell.cell));
    dc.SetFont(labelFont_);
    dc.SetTextForeground(wxColour(128, 128, 128));
    dc.DrawText((row.inverted ? wxString("!") : wxString()) + row.name, 4, r.y + 2);
    renderer.DrawPushButton(this, dc, ToRect(cell.hide));
    dc.SetPen(wxPen(wxColour(96, 96, 96), 2));
    dc.DrawLine(cell.hide.x + 3, cell.hide.y + 3, cell.hide.x + 12, cell.hide.y + 12);
    dc.DrawLine(cell.hide.x + 12, cell.hide.y + 3, cell.hide.x + 3, cell.hide.y + 12);
    renderer.DrawPushButton(this, dc, ToRect(cell.colourBar));
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(ToColour(row.signalColour)));
    dc.DrawRectangle(ToRect(cell.colourBar).Deflate(4));

    dc.SetFont(GetFont());
    // The height above the baseline is what counts: a text 17 high with a descent of 4 asks for 13
    // pixels.
    wxCoord textWidth = 0, textHeight = 0, descent = 0;
    dc.GetTextExtent("A", &textWidth, &textHeight, &descent);
    row.compact = cell.IsCompact(textHeight - descent) ? 1 : 0;
    if (row.compact)
        return;
    dc.SetTextForeground(wxColour(64, 64, 64));
    const struct {
        PixelRect box;
        bool on;
        const char* caption;
        int dx;
    } checks[] = {{cell.checkA, row.dataFrameA != 0, "A", 4},
                  {cell.checkB, row.dataFrameB != 0, "B", 4},
                  {cell.checkInvert, row.inverted != 0, "Inv", -2}};
    for (const auto& check : checks) {
        renderer.DrawCheckBox(this, dc, ToRect(check.box), check.on ? wxCONTROL_CHECKED : wxCONTROL_CURRENT);
        dc.DrawText(_(check.caption), check.box.x + check.dx, check.box.y + 16);
    }
}

// A run of columns at one level is one line (a rectangle one pixel high, as
// wide as the run: the points of its columns); a column that spans levels is
// a vertical line.
void wxSignals::DrawTrace(wxDC& dc, const SignalLine& row, const PixelRect& r, const ColumnSpan& span)
{
    if (picture_ == nullptr)
        return;
    const int x0 = kLabelWidth;
    const int mid = r.y + r.height / 2;
    const int amplitude = (r.height / 2 - 3) * yScale_ / 100;
    const int sign = row.inverted ? -1 : 1;
    const LevelRange* line = picture_->Line(row.signalNumber & 7);
    const wxColour colour = ToColour(row.signalColour);
    const wxPen pen(colour);
    const wxBrush brush(colour);
    const int from = std::max(span.first, 0);
    // Ends at whichever comes first: the row's right edge, the picture's last column or the
    // damaged span.
    const int columns = std::min({r.width - x0 + 1, SignalPicture::kColumns, span.end});
    dc.SetBrush(brush);
    dc.SetPen(*wxTRANSPARENT_PEN);
    bool lines = false; // the pen is the trace's, not the runs' transparent one
    int c = from;
    while (c < columns) {
        const int lo = mid + sign * line[c].low * amplitude;
        const int hi = mid + sign * line[c].high * amplitude;
        if (lo != hi) {
            // The pen is changed only when switching between vertical lines and runs, not for each
            // column.
            if (!lines) {
                dc.SetPen(pen);
                lines = true;
            }
            // Inversion swaps which end is on top, hence min and max. The + 1 is there because a
            // DC leaves out a line's end point.
            dc.DrawLine(x0 + c, std::min(lo, hi), x0 + c, std::max(lo, hi) + 1);
            ++c;
            continue;
        }
        // Extends the run while the following columns are flat and at the same height: columns 10
        // to 14 at one level become a single rectangle 5 wide. The first column that differs
        // starts the next round.
        int end = c + 1;
        while (end < columns && line[end].low == line[end].high && mid + sign * line[end].low * amplitude == lo)
            ++end;
        if (lines) {
            dc.SetPen(*wxTRANSPARENT_PEN);
            lines = false;
        }
        dc.DrawRectangle(x0 + c, lo, end - c, 1);
        c = end;
    }
}

void wxSignals::DrawBoxes(wxDC& dc, const SignalLine& row, const PixelRect& r, int amplitude, const ColumnSpan& span)
{
    dc.SetFont(smallFont_);
    // Centred on the row like the trace and as high as its full swing: in a row 80 high with
    // amplitude 37 it begins 3 pixels below the top and is 74 high.
    const wxRect lane(kLabelWidth, r.y + r.height / 2 - amplitude, std::max(r.width - kLabelWidth, 0), 2 * amplitude);
    const wxColour paper = ToColour(row.paperColour);
    const wxColour signal = ToColour(row.signalColour);
    const bool wanted[2] = {row.dataFrameA != 0, row.dataFrameB != 0};
    for (int channel = 0; channel < 2; ++channel) {
        const DataFrameBoxes* list = boxes_[channel];
        if (!wanted[channel] || list == nullptr)
            continue;
        dc.SetBrush(wxBrush(qvx::common::BlendColours(paper, signal, list->Opacity())));
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetTextForeground(signal);
        wxDCClipper clip(dc, lane);
        // Ending the loop at the first box right of the span relies on the list being in ascending
        // x order. To the left, the wider of box and label decides: with a label reach of 46, a
        // box at 100 only 8 wide is still drawn for a span starting at 140, since 147 is not below
        // it.
        for (const DataFrameBox& box : list->Boxes()) {
            if (box.x > lane.width || box.x - 1 > span.end)
                break;
            if (box.x + std::max(box.width, labelReach_) + 1 < span.first)
                continue;
            dc.DrawRoundedRectangle(lane.x + box.x, lane.y, box.width, lane.height, lane.height / 4);
            if (list->IsLabelled(box))
                dc.DrawText(BoxLabel(box), lane.x + box.x + 2, r.y + r.height - (smallFont_.GetPointSize() + 6));
        }
    }
}

// Places the cells, at most 8 pixels high, with their lower edge at three quarters of the row: in
// a row 80 high they cover 52 to 60. The cells start from cursor 1 and each gets a black line
// through its middle.
void wxSignals::DrawRulerCells(wxDC& dc, const PixelRect& r)
{
    const int x0 = kLabelWidth;
    const int ch = std::min(r.height, 8);
    const int yc = r.y + (r.height * 3) / 4 - ch;
    wxDCClipper clip(dc, wxRect(x0, r.y, std::max(r.width - x0, 0), r.height));
    const wxColour lightGrey(192, 192, 192);
    for (const RulerCell& cell : FrameRulerCells(*ruler_, markers_[0], bitWidth_, r.width - x0)) {
        wxColour fill, outline = lightGrey;
        switch (cell.kind) {
            case RulerCell::Start: fill = wxColour(0, 255, 0); break;
            case RulerCell::DataEven: fill = wxColour(255, 255, 0); break;
            case RulerCell::DataOdd:
                fill = wxColour(128, 128, 128);
                outline = *wxBLACK;
                break;
            case RulerCell::Parity: fill = wxColour(128, 128, 255); break;
            case RulerCell::Stop: fill = wxColour(255, 128, 128); break;
        }
        dc.SetBrush(wxBrush(fill));
        dc.SetPen(wxPen(outline));
        dc.DrawRectangle(x0 + cell.x, yc, cell.width, ch);
        dc.SetPen(*wxBLACK_PEN);
        const int middle = x0 + cell.x + cell.width / 2;
        dc.DrawLine(middle, yc - 3, middle, yc + ch + 3);
    }
}

// The cursors invert what lies under them, so they show on any colour and two
// cursors in one column cancel out: white drawn as the difference to what is
// there gives 255 minus each channel, and the buffer stays a surface (no
// round trip through its pixels).
void wxSignals::InvertCursorColumns(wxDC& dc, const std::vector<wxRect>& areas)
{
    const int width = buffer_.GetWidth();
    const int height = buffer_.GetHeight();
    wxGraphicsContext* gc = dc.GetGraphicsContext();
    // The difference mode exists only on a graphics context; without one the cursors are not
    // drawn.
    if (gc == nullptr)
        return;
    bool inverting = false;
    for (const wxRect& a : areas) {
        const int top = std::max(a.y, 0);
        const int bottom = std::min(a.y + a.height, height);
        for (int i = 0; i < 2; ++i) {
            const int x = kLabelWidth + markers_[i];
            if (x < 0 || x >= width || x < a.x || x >= a.x + a.width || top >= bottom)
                continue;
            // Switched on at the first column that falls in an area, so a strip without a cursor
            // leaves the context as it was.
            if (!inverting) {
                gc->SetCompositionMode(wxCOMPOSITION_DIFF);
                gc->SetPen(wxNullGraphicsPen);
                gc->SetBrush(*wxWHITE_BRUSH);
                inverting = true;
            }
            gc->DrawRectangle(x, top, 1, bottom - top);
        }
    }
    // Anything drawn later through this context would otherwise be subtracted too.
    if (inverting)
        gc->SetCompositionMode(wxCOMPOSITION_OVER);
}

// Mixes the colour into the buffer with weight f by way of an image. The rectangle is first cut to
// the buffer, as regions and the band may reach past it. No DC may have the buffer selected when
// this is called.
void wxSignals::BlendRect(const wxRect& wanted, const wxColour& colour, float f)
{
    const wxRect rect = wanted.Intersect(wxRect(buffer_.GetSize()));
    if (rect.IsEmpty())
        return;
    const wxImage blended = qvx::common::wxAlphaBlendImage(buffer_, rect, colour, f);
    if (!blended.IsOk())
        return;
    wxMemoryDC dc(buffer_);
    dc.DrawBitmap(wxBitmap(blended), rect.x, rect.y, true);
}

void wxSignals::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    // After a resize the buffer still has the old size; this is where it catches up.
    if (buffer_.GetSize() != GetClientSize())
        Redraw();
    dc.DrawBitmap(buffer_, 0, 0);
}

// Lays out at once so that the listener learns the new row count; the drawing waits for the paint
// that follows.
void wxSignals::OnSize(wxSizeEvent& event)
{
    LayoutRows(event.GetSize());
    event.Skip();
}

// Calls the parent's handler directly and synchronously. Positions in a mouse event stay relative
// to the canvas.
void wxSignals::PassToParent(wxEvent& event)
{
    if (GetParent() != nullptr)
        GetParent()->GetEventHandler()->ProcessEvent(event);
}

void wxSignals::OnEnter(wxMouseEvent& event)
{
    // Taking the focus on entry lets keys reach the canvas without a click first.
    SetFocus();
    event.Skip();
}

// Sends the top window a copy of the event with its x replaced: the distance moved for a pan, the
// column in the wave area for the wheel. The receiver has to tell them apart by the event type.
void wxSignals::SendWaveEvent(wxMouseEvent& event, int x)
{
    wxWindow* top = wxTheApp != nullptr ? wxTheApp->GetTopWindow() : nullptr;
    if (top == nullptr)
        return;
    wxMouseEvent copy(event);
    copy.m_x = x;
    copy.SetEventObject(this);
    top->GetEventHandler()->ProcessEvent(copy);
}

// Applies a click in a label cell to the row and announces it. It does not redraw, so the new
// state shows once something calls Redraw. A click on no item or a cancelled colour choice changes
// and announces nothing.
void wxSignals::LabelAction(int index, const PixelRect& r, int x, int y)
{
    SignalLine& row = rows_[index];
    const LabelCell cell(r);
    bool colours = false;
    switch (cell.ItemAt(x, y, row.compact != 0)) {
        case LabelItem::None: return;
        case LabelItem::Hide: row.visible = 0; break;
        case LabelItem::DataA: row.dataFrameA = !row.dataFrameA; break;
        case LabelItem::DataB: row.dataFrameB = !row.dataFrameB; break;
        case LabelItem::Invert: row.inverted = !row.inverted; break;
        case LabelItem::Colour: {
            if (row.compact != 0) {
                // Too low for its check boxes: the small dialog edits them
                // and the colour, announcing each change itself.
                SignalControlDialog dialog(GetParent(), wxID_ANY, &row);
                dialog.ShowModal();
                return;
            }
            const wxColour chosen = qvx::common::PickColour(this, ToColour(row.signalColour), _("Signal color"));
            if (!chosen.IsOk())
                return;
            row.signalColour = Rgb{chosen.Red(), chosen.Green(), chosen.Blue()};
            colours = true;
            break;
        }
    }
    SendModify(this, colours);
}

// A press in the label column acts at once and leaves held_ false, which is what lets OnMotion
// start moving a row. A press in the waves starts a band or, in hand mode, a pan.
void wxSignals::OnLeftDown(wxMouseEvent& event)
{
    const wxPoint at = event.GetPosition();
    if (at.x < kLabelWidth) {
        const int slot = layout_.RowAt(at.y);
        const int index = RowIndexAtSlot(slot);
        if (index >= 0)
            LabelAction(index, layout_.Row(slot, GetClientSize().x), at.x, at.y);
        return;
    }
    held_ = true;
    if (hand_) {
        handX_ = at.x;
        SetCursor(wxCursor(wxCURSOR_HAND));
    } else {
        // Both ends start at the same point, so a click without movement makes a band of width 0.
        press_ = current_ = at;
    }
    if (!HasCapture())
        CaptureMouse();
}

void wxSignals::OnLeftUp(wxMouseEvent& event)
{
    const wxPoint at = event.GetPosition();
    // held_ has to be cleared before the last Redraw so that the band disappears, so its value is
    // kept for the test further down.
    const bool wasHeld = held_;
    held_ = false;
    if (HasCapture())
        ReleaseMouse();
    if (at.x < kLabelWidth && dragRow_ >= 0) {
        const int target = RowIndexAtSlot(layout_.RowAt(at.y));
        if (target >= 0) {
            const int from = dragRow_;
            // Cleared before the move is announced, so a Redraw made by a handler no longer draws
            // the dragged label.
            dragRow_ = -1;
            if (MoveRow(rows_, from, target)) {
                wxLogDebug("Move from %i to %i", from, target);
                SendModify(this, false);
            }
            Redraw();
        }
        return;
    }
    if (!wasHeld || hand_ || at.x < kLabelWidth)
        return;
    current_ = at; // the band ends where the button came up
    // The band may be drawn in either direction: pressed 120 and released 40 columns into the
    // waves, it has x 40 and width 80. Only x is made relative to the wave area; y stays in canvas
    // coordinates.
    const wxRect band(std::min(press_.x, current_.x) - kLabelWidth, std::min(press_.y, current_.y),
                      std::abs(press_.x - current_.x), std::abs(press_.y - current_.y));
    // A plain click has width 0 and asks for no zoom.
    if (band.width >= 1) {
        MyEvent zoom(this, band);
        PassToParent(zoom);
    }
    Redraw();
}

void wxSignals::OnMotion(wxMouseEvent& event)
{
    const wxPoint at = event.GetPosition();
    // A row is picked up only with a button down, none picked up yet and no band or pan running; a
    // band dragged over the labels therefore moves no row. Off the rows the index stays -1 and the
    // next motion tries again.
    if (at.x < kLabelWidth && event.ButtonIsDown(wxMOUSE_BTN_ANY) && dragRow_ < 0 && !held_) {
        dragRow_ = RowIndexAtSlot(layout_.RowAt(at.y));
    }
    if (dragRow_ >= 0 && event.ButtonIsDown(wxMOUSE_BTN_ANY)) {
        dragAt_ = at;
        Redraw();
        return;
    }
    if (!held_ || at.x >= GetClientSize().x)
        return;
    if (hand_) {
        // The distance since the last motion, not since the press: from 200 to 212 sends 12, and
        // the next step counts from 212.
        const int dx = at.x - handX_;
        handX_ = at.x;
        SendWaveEvent(event, dx);
        return;
    }
    current_ = at;
    Redraw();
}

void wxSignals::OnWheel(wxMouseEvent& event)
{
    const wxPoint at = event.GetPosition();
    const wxSize size = GetClientSize();
    // The wheel counts only over the waves; over the labels or the outermost edge it is ignored.
    if (at.x > kLabelWidth && at.x < size.x && at.y > 0 && at.y < size.y)
        SendWaveEvent(event, at.x - kLabelWidth);
}

// A dialog or the window manager took the pointer: the band or pan ends.
void wxSignals::OnCaptureLost(wxMouseCaptureLostEvent&)
{
    // Cleared before Redraw so that neither the band nor the moving label is drawn again. The
    // pointer is already gone, so there is nothing to release.
    held_ = false;
    dragRow_ = -1;
    Redraw();
}

} // namespace qvx::app::signal
