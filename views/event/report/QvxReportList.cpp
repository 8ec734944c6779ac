/*
 * Shows one page of rows out of a list of which it knows the count, not the contents. Input goes
 * to the row model, whose reaction says whether to redraw, tell the parent the top row, or queue
 * the new cursor. Drawing goes through a bitmap that painting copies to the window, with one
 * drawing context kept open between renders. Each render records what the bitmap shows; when the
 * list grows, that record decides whether the old pixels can be moved up and only a band at the
 * foot drawn, or the whole page is drawn again. A new setting that alters the picture belongs in
 * that record, or needs a Redraw by its caller.
 */
#include "views/event/report/QvxReportList.h"

#include "viewer/frame/gui/wxVirtualMemoryDC.h"
#include "views/event/core/PageUpdate.h"
#include "views/event/report/CellCanvas.h"

#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/graphics.h>
#include <wx/intl.h>
#include <wx/listbase.h>
#include <wx/menu.h>
#include <wx/renderer.h>
#include <wx/settings.h>
#include <wx/toplevel.h>

#include <cairo.h>

#include <utility>

namespace qvx::app::eventview {

wxDEFINE_EVENT(wxEVT_SET_TIME_MARKER, wxCommandEvent);
wxDEFINE_EVENT(wxEVT_CLEAR_TIME_MARKER, wxCommandEvent);
wxDEFINE_EVENT(wxEVT_COPY_AS_REGION, wxCommandEvent);

const wxColour QvxReportList::kOddRow(248, 248, 255);
const wxColour QvxReportList::kEvenRow(255, 255, 255);
const wxColour QvxReportList::kOddSelected(204, 204, 204);
const wxColour QvxReportList::kEvenSelected(221, 221, 221);

namespace {

// Ids handed out at run time are no constant expressions, so they cannot be case labels;
// RunMenuCommand compares them one by one.
const int kStartSelection = wxNewId();
const int kEndSelection = wxNewId();
const int kClearRegion = wxNewId();
const int kCopyAsRegion = wxNewId();
const int kSetTimeMarker = wxNewId();
const int kClearTimeMarker = wxNewId();

// The navigation keys; the number pad's too.
ListKey KeyOf(int code)
{
    switch (code) {
        case WXK_UP:
        case WXK_NUMPAD_UP: return ListKey::Up;
        case WXK_DOWN:
        case WXK_NUMPAD_DOWN: return ListKey::Down;
        case WXK_PAGEUP:
        case WXK_NUMPAD_PAGEUP: return ListKey::PageUp;
        case WXK_PAGEDOWN:
        case WXK_NUMPAD_PAGEDOWN: return ListKey::PageDown;
        case WXK_HOME:
        case WXK_NUMPAD_HOME: return ListKey::Home;
        case WXK_END:
        case WXK_NUMPAD_END: return ListKey::End;
        case WXK_SPACE:
        case WXK_NUMPAD_SPACE: return ListKey::Space;
        // Other makes OnKeyDown pass the key on.
        default: return ListKey::Other;
    }
}

} // namespace

int QvxReportList::StartSelectionId()
{
    return kStartSelection;
}
int QvxReportList::EndSelectionId()
{
    return kEndSelection;
}
int QvxReportList::ClearRegionId()
{
    return kClearRegion;
}
int QvxReportList::CopyAsRegionId()
{
    return kCopyAsRegion;
}
int QvxReportList::SetTimeMarkerId()
{
    return kSetTimeMarker;
}
int QvxReportList::ClearTimeMarkerId()
{
    return kClearTimeMarker;
}

wxColour QvxReportList::StripeFor(int row, bool selected)
{
    // The stripe follows the row's number, not its place on the page. A row therefore keeps its
    // colour when scrolled, which lets ShiftBuffer move drawn rows as they are.
    const bool odd = (row & 1) != 0;
    if (selected)
        return odd ? kOddSelected : kEvenSelected;
    return odd ? kOddRow : kEvenRow;
}

QvxReportList::QvxReportList(wxWindow* parent, wxWindowID id, ReportColumns* columns)
    : wxControl(parent, id, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE | wxWANTS_CHARS, wxDefaultValidator,
                "control"),
      columns_(columns), rowHeight_(GetFont().GetPointSize() + 2), buffer_(10, 10),
      highlightText_(wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT))
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    // Its own font and colours, the toolkit's defaults: every drawing context
    // of the window (each paint) then takes them as they are rather than
    // asking the theme for them again.
    SetFont(GetFont());
    SetForegroundColour(GetForegroundColour());
    SetBackgroundColour(GetBackgroundColour());
    Bind(wxEVT_PAINT, &QvxReportList::OnPaint, this);
    Bind(wxEVT_SIZE, &QvxReportList::OnSize, this);
    Bind(wxEVT_LEFT_DOWN, &QvxReportList::OnLeftDown, this);
    Bind(wxEVT_RIGHT_DOWN, &QvxReportList::OnRightDown, this);
    Bind(wxEVT_CONTEXT_MENU, &QvxReportList::OnContextMenu, this);
    Bind(wxEVT_MOUSEWHEEL, &QvxReportList::OnWheel, this);
    Bind(wxEVT_KEY_DOWN, &QvxReportList::OnKeyDown, this);
    Bind(wxEVT_MENU, &QvxReportList::OnMenu, this);
}

void QvxReportList::SetRowHeight(int pixels)
{
    // At least 1, because UpdateRowsPerPage and RowAt divide by it.
    rowHeight_ = pixels > 0 ? pixels : 1;
    UpdateRowsPerPage();
}

void QvxReportList::SetGridLines(bool vertical, bool horizontal)
{
    // The lines are not part of PictureKey, so RepaintNewRows does not notice a change here; the
    // caller follows it with Redraw.
    verticalLines_ = vertical;
    horizontalLines_ = horizontal;
}

void QvxReportList::UpdateRowsPerPage()
{
    // Counts whole rows: 205 pixels at 20 each make 10, and the 5 left over are covered by the
    // extra row RenderRows draws. The call can change the model, so it comes before the top row is
    // read for drawing.
    if (model_.SetRowsPerPage(GetClientSize().y / rowHeight_))
        NotifyScroll();
}

int QvxReportList::RowAt(int y) const
{
    // Above the window the answer is the row before the top one; plain division would round -5 /
    // 20 to 0 and give the top row. With top row 100 and 20 pixel rows, y 45 is row 102. The
    // result is not limited to the existing rows.
    return model_.TopRow() + (y >= 0 ? y / rowHeight_ : -1);
}

QvxReportList::PictureKey QvxReportList::CurrentKey() const
{
    PictureKey key;
    key.cursor = model_.Cursor();
    key.anchor = model_.Selection().Anchor();
    key.length = model_.Selection().Length();
    key.rowHeight = rowHeight_;
    key.offset = offset_;
    key.client = GetClientSize();
    key.widths.reserve(static_cast<std::size_t>(columns_->Count()));
    // Each width counts, not just their sum: a border moved between two columns can leave the
    // total as it was.
    for (int j = 0; j < columns_->Count(); ++j)
        key.widths.push_back(columns_->Width(j));
    key.providerVersion = provider_ ? provider_->PictureVersion() : 0;
    return key;
}

void QvxReportList::Render()
{
    const wxSize client = GetClientSize();
    if (client.x <= 0 || client.y <= 0)
        return;
    if (buffer_.GetSize() != client) {
        // The context draws on the old bitmap, so it ends before that bitmap is replaced.
        // RenderRows opens a new one.
        bufferDc_.reset();
        buffer_ = wxBitmap(client);
    }
    UpdateRowsPerPage();
    RenderRows(0, 0);
}

void QvxReportList::RenderRows(int firstRow, int shift)
{
    const wxSize client = GetClientSize();
    ++renders_;
    // One context on the buffer for as long as it lives: making one costs
    // more than a few rows.
    if (!bufferDc_) {
        ++bufferContexts_;
        bufferDc_ = std::make_unique<qvx::app::wxVirtualMemoryDC>(buffer_);
    }
    qvx::app::wxVirtualMemoryDC& dc = *bufferDc_;
    // The old rows move before the clip is set and the band drawn, so that the new rows land below
    // them.
    if (shift > 0)
        ShiftBuffer(dc, shift);
    dc.SetOrigin(offset_);
    const int bandTop = firstRow * rowHeight_;
    const int total = columns_->TotalWidth();
    // The clip also holds back the vertical grid lines further down, which run over the full
    // height.
    if (firstRow > 0) {
        // Only the band: the rows above it stay as they are.
        dc.SetClippingRegion(wxRect(offset_.x, offset_.y + bandTop, client.x, client.y - bandTop));
    }
    // Backgrounds and lines straight on the context.
    CellCanvas plain(dc, CellCanvas::LinesOnly{});
    // White where no row goes, right of the columns: the rows' stripes cover
    // the rest of the band (down past its foot).
    dc.SetPen(*wxTRANSPARENT_PEN);
    // With columns 300 wide, a window of 500 and an offset of 100, the margin starts at 300 and is
    // 300 wide, up to the window's right edge at 600.
    if (offset_.x + client.x > total) {
        const wxRect margin(total, offset_.y + bandTop, offset_.x + client.x - total, client.y - bandTop);
        plain.Fill(margin, *wxWHITE);
        filledPixels_ += static_cast<std::uint64_t>(margin.width) * static_cast<std::uint64_t>(margin.height);
    }
    dc.SetFont(GetFont());
    if (provider_)
        provider_->BeginRender(dc);

    const int top = model_.TopRow();
    // The page, and the row cut off at its foot.
    const int rows = model_.RowsPerPage() + 1;
    // Stripes run to the foot even past the last item: 4 items on a page of 10 get 11 stripes, and
    // the loop below draws cells for 4 rows.
    for (int k = firstRow; k < rows; ++k) {
        const int row = top + k;
        const wxColour stripe = StripeFor(row, model_.Selection().Contains(row));
        const wxRect rect(0, k * rowHeight_, total, rowHeight_);
        plain.Fill(rect, stripe);
        filledPixels_ += static_cast<std::uint64_t>(rect.width) * static_cast<std::uint64_t>(rect.height);
        if (provider_)
            provider_->DrawRowBackground(dc, rect, stripe, row);
    }

    // Cells wait until all backgrounds are down, so that no later stripe covers what a cell draws
    // beyond its own row.
    if (provider_) {
        for (int k = firstRow; k < rows && top + k < model_.ItemCount(); ++k) {
            const int row = top + k;
            ++renderedRows_;
            wxColour text = *wxBLACK;
            // The cursor's bar goes over the stripe and under the cells, whose text takes the
            // highlight colour to stay readable on it.
            if (row == model_.Cursor()) {
                wxRendererNative::Get().DrawItemSelectionRect(
                    this, dc, wxRect(0, k * rowHeight_ + 1, total - 1, rowHeight_ - 1),
                    wxCONTROL_CURRENT | wxCONTROL_SELECTED | wxCONTROL_FOCUSED);
                text = highlightText_;
            }
            // x grows by the width of the column just drawn, so the addition must stand before
            // ++j: widths 80 and 50 put the cells at 0 and 80.
            for (int j = 0, x = 0; j < columns_->Count(); x += columns_->Width(j), ++j) {
                const wxRect cell(x, k * rowHeight_, columns_->Width(j), rowHeight_);
                if (!provider_->DrawCell(dc, cell, text, j, row))
                    break;
            }
        }
        provider_->EndRender();
    }

    // The toolkit's light grey pen.
    CellCanvas& lines = plain;
    const wxColour grey = wxLIGHT_GREY_PEN->GetColour();
    const int width = wxLIGHT_GREY_PEN->GetWidth();
    // Grid lines come last, to lie on top of stripes and cells. Each vertical one stands at its
    // column's right border.
    if (verticalLines_) {
        for (int j = 0, x = 0; j < columns_->Count(); ++j) {
            x += columns_->Width(j);
            lines.Line(x, 0, x, client.y, grey, width);
        }
    }
    if (horizontalLines_)
        for (int y = rowHeight_; y < client.y; y += rowHeight_)
            lines.Line(0, y, total, y, grey, width);
    // The context outlives this call; a clip left on it would confine the next render to this
    // band.
    if (firstRow > 0)
        dc.DestroyClippingRegion();
    // From here RepaintNewRows may build on the buffer. These values must describe exactly what
    // was just drawn.
    drawn_ = true;
    drawnTop_ = top;
    drawnCount_ = model_.ItemCount();
    drawnKey_ = CurrentKey();
}

void QvxReportList::ShiftBuffer(wxDC& dc, int rows)
{
    // The part that stays: a 200 pixel buffer moved by 3 rows of 20 keeps 140 pixels, copied from
    // y 60 to 0. The strip below still holds old pixels until RenderRows draws over it. At 0 or
    // less nothing stays and there is nothing to copy.
    const int height = buffer_.GetHeight() - rows * rowHeight_;
    if (height <= 0)
        return;
    wxGraphicsContext* context = dc.GetGraphicsContext();
    auto* cairo = context != nullptr ? static_cast<cairo_t*>(context->GetNativeContext()) : nullptr;
    if (cairo == nullptr) {
        dc.Blit(0, 0, buffer_.GetWidth(), height, &dc, 0, rows * rowHeight_);
        return;
    }
    // A plain copy of the pixels within the buffer, upwards, row after row
    // (each read before it is written over); no second buffer and context.
    cairo_surface_t* target = cairo_get_target(cairo);
    // Finishes pending drawing before the surface is read as a source.
    cairo_surface_flush(target);
    cairo_save(cairo);
    // Works in device pixels, whatever origin the drawing context has set. The save and restore
    // around it give the context back its matrix, clip, operator and source.
    cairo_identity_matrix(cairo);
    cairo_reset_clip(cairo);
    // Replaces the pixels instead of blending them with what lies there.
    cairo_set_operator(cairo, CAIRO_OPERATOR_SOURCE);
    cairo_rectangle(cairo, 0, 0, buffer_.GetWidth(), height);
    cairo_clip(cairo);
    cairo_set_source_surface(cairo, target, 0, -rows * rowHeight_);
    cairo_paint(cairo);
    cairo_restore(cairo);
}

void QvxReportList::RepaintNewRows()
{
    const wxSize client = GetClientSize();
    if (client.x <= 0 || client.y <= 0)
        return;
    // Comes before the plan, which needs the final top row and page size.
    UpdateRowsPerPage();
    const int pageRows = model_.RowsPerPage() + 1;
    const PageUpdate update =
        PlanPageUpdate(drawnTop_, drawnCount_, model_.TopRow(), model_.ItemCount(), pageRows);
    // Moving pixels is right only if the buffer holds a finished page, at this size, with the same
    // key. Any doubt leads to a full Redraw.
    if (!drawn_ || update.whole || buffer_.GetSize() != client || !(CurrentKey() == drawnKey_)) {
        Redraw();
        return;
    }
    if (update.shift == 0 && update.firstRow >= pageRows) {
        // Nothing on the page changed (lock mode, the new rows below it).
        drawnCount_ = model_.ItemCount();
        return;
    }
    RenderRows(update.firstRow, update.shift);
    // After a shift the whole window differs. Without one the change starts at the first new row:
    // row 4 at 20 pixels means from y 80 down.
    if (update.shift > 0)
        Refresh(false);
    else
        RefreshRect(wxRect(0, update.firstRow * rowHeight_, client.x, client.y - update.firstRow * rowHeight_), false);
}

void QvxReportList::Redraw()
{
    Render();
    Refresh(false);
}

void QvxReportList::NotifyScroll()
{
    // Handled before this returns. UpdateRowsPerPage can send it from within Render, before the
    // drawing, so a handler cannot count on the buffer showing the new top row.
    wxScrollWinEvent scroll(wxEVT_SCROLLWIN_THUMBTRACK, model_.TopRow(), wxVERTICAL);
    scroll.SetEventObject(this);
    if (GetParent())
        GetParent()->GetEventHandler()->ProcessEvent(scroll);
}

void QvxReportList::Apply(const ListReaction& reaction)
{
    // The page is drawn before the parent is told of the scroll.
    if (reaction.redraw)
        Redraw();
    if (reaction.scrollBar)
        NotifyScroll();
    if (reaction.cursorMoved && GetParent()) {
        wxListEvent moved(wxEVT_LIST_ITEM_SELECTED, GetId());
        moved.SetEventObject(this);
        // Stored now, so the queued event carries the row of this move even if the cursor has
        // moved on by the time it arrives.
        moved.m_itemIndex = model_.Cursor();
        GetParent()->GetEventHandler()->AddPendingEvent(moved);
    }
}

void QvxReportList::QueueToFrame(wxEventType type, int value)
{
    // The frame of this list, never another window of the program.
    wxWindow* frame = wxGetTopLevelParent(this);
    if (frame == nullptr)
        return;
    wxCommandEvent event(type, 0);
    event.SetInt(value);
    frame->GetEventHandler()->AddPendingEvent(event);
}

void QvxReportList::OnPaint(wxPaintEvent& /*event*/)
{
    wxPaintDC dc(this);
    // Catches a window whose size changed without a render since; otherwise painting is a mere
    // copy.
    if (buffer_.GetSize() != GetClientSize())
        Render();
    dc.DrawBitmap(buffer_, 0, 0);
}

void QvxReportList::OnSize(wxSizeEvent& event)
{
    // Render returns early for an empty window, before its own update, so this call keeps the page
    // size right in that case too.
    UpdateRowsPerPage();
    Render();
    Refresh(false);
    event.Skip();
}

void QvxReportList::OnLeftDown(wxMouseEvent& event)
{
    SetFocus();
    Apply(model_.LeftDown(RowAt(event.GetY()), event.ShiftDown()));
}

void QvxReportList::OnWheel(wxMouseEvent& event)
{
    Apply(model_.Wheel(event.GetWheelRotation(), event.GetWheelDelta()));
}

void QvxReportList::OnKeyDown(wxKeyEvent& event)
{
    const ListKey key = KeyOf(event.GetKeyCode());
    const bool ctrl = event.ControlDown();
    // Skipped keys travel on to the toolkit and the menu's accelerators; a key the model takes
    // stops here.
    if (key == ListKey::Other || (ctrl && ctrlUpDownToMenu_ && (key == ListKey::Up || key == ListKey::Down))) {
        event.Skip();
        return;
    }
    Apply(model_.Key(key, ctrl, event.ShiftDown()));
}

void QvxReportList::OnRightDown(wxMouseEvent& event)
{
    // No Apply here: ShowContextMenu redraws the page once the menu has closed.
    model_.RightDown(RowAt(event.GetY()));
    ShowContextMenu(event.GetPosition());
}

void QvxReportList::OnContextMenu(wxContextMenuEvent& event)
{
    // From the keyboard (the menu key, Shift+F10): at the cursor row. A
    // right click has opened its menu already.
    if (event.GetPosition() != wxDefaultPosition)
        return;
    const int row = model_.Cursor() - model_.TopRow();
    // With the cursor on row 12, top row 10 and 20 pixel rows the menu opens at y 50, the middle
    // of the row. A cursor above the page uses the first row.
    ShowContextMenu(wxPoint(20, (row >= 0 ? row : 0) * rowHeight_ + rowHeight_ / 2));
}

void QvxReportList::ShowContextMenu(const wxPoint& at)
{
    wxMenu menu;
    menu.Append(kStartSelection, _("Start selection"));
    menu.Append(kEndSelection, _("End selection"));
    menu.Append(kClearRegion, _("Clear region"));
    menu.AppendSeparator();
    menu.Append(kCopyAsRegion, _("Copy as region"));
    menu.AppendSeparator();
    menu.Append(kSetTimeMarker, _("Set time marker"));
    menu.Append(kClearTimeMarker, _("Clear time marker"));
    PopupMenu(&menu, at);
    // PopupMenu returns once the menu is closed. The page is then drawn again and the list takes
    // the focus back, so that the keys keep working.
    Redraw();
    SetFocus();
}

void QvxReportList::RunMenuCommand(int id)
{
    // The first three change the selection in the model; the others leave the work to the frame,
    // and the marker commands send the cursor row along. An unknown id just redraws.
    if (id == kStartSelection)
        Apply(model_.MenuCommand(ListMenuCommand::StartSelection));
    else if (id == kEndSelection)
        Apply(model_.MenuCommand(ListMenuCommand::EndSelection));
    else if (id == kClearRegion)
        Apply(model_.MenuCommand(ListMenuCommand::ClearRegion));
    else if (id == kCopyAsRegion)
        QueueToFrame(wxEVT_COPY_AS_REGION, 0);
    else if (id == kSetTimeMarker)
        QueueToFrame(wxEVT_SET_TIME_MARKER, model_.Cursor());
    else if (id == kClearTimeMarker)
        QueueToFrame(wxEVT_CLEAR_TIME_MARKER, model_.Cursor());
    Redraw();
}

void QvxReportList::OnMenu(wxCommandEvent& event)
{
    const int id = event.GetId();
    // Other ids are skipped so that the event can reach the handlers further up.
    if (id == kStartSelection || id == kEndSelection || id == kClearRegion || id == kCopyAsRegion ||
        id == kSetTimeMarker || id == kClearTimeMarker)
        RunMenuCommand(id);
    else
        event.Skip();
}

} // namespace qvx::app::eventview
