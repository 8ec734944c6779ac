/*
 * Draws the column titles as a strip of header buttons and turns a drag on a column's right border
 * into a new width. The widths live in the ReportColumns handed in, so a drag changes that model
 * first, then the picture, and the parent hears of it last, through a queued event. Rendering goes
 * into a bitmap and painting copies it, so columns changed from outside show after a call to
 * Redraw. Mouse positions get the scroll offset added before they are compared with the columns.
 */
#include "views/event/report/QvxReportHeader.h"

#include "viewer/frame/gui/wxVirtualMemoryDC.h"

#include <wx/dcclient.h>
#include <wx/listbase.h>
#include <wx/renderer.h>

namespace qvx::app::eventview {

bool QvxReportHeaderItem::HitTest(const wxPoint& point) const
{
    // The zone is half open: with two pixels and a border at 80 it takes x from 78 to 81.
    const int border = position_.x + size_.x;
    return point.x >= border - ReportColumns::kResizeZone && point.x < border + ReportColumns::kResizeZone &&
        point.y >= position_.y && point.y < position_.y + size_.y;
}

wxString FittedTitle(wxDC& dc, const wxString& title, int columnWidth)
{
    // Both extents are measured in the font set on dc, so the caller sets the font first, as Draw
    // does.
    const TitleFit fit =
        FitTitle(dc.GetTextExtent(title).x, dc.GetTextExtent("m").x, columnWidth, static_cast<int>(title.length()));
    if (fit.whole)
        return title;
    if (fit.characters == 0)
        return "...";
    return title.Left(static_cast<std::size_t>(fit.characters)) + "... ";
}

void QvxReportHeaderItem::Draw(wxWindow* window, wxDC& dc) const
{
    const wxRect rect = Rect();
    dc.SetClippingRegion(rect);
    wxRendererNative::Get().DrawHeaderButton(window, dc, rect, 0);
    dc.SetFont(window->GetFont());
    dc.SetTextForeground(window->GetForegroundColour());
    dc.DrawText(FittedTitle(dc, title_, size_.x), position_.x + 2, position_.y + 2);
    // Clipping regions intersect, so one left behind would hide the next column's button on the
    // same context.
    dc.DestroyClippingRegion();
}

QvxReportHeader::QvxReportHeader(wxWindow* parent, wxWindowID id, ReportColumns* columns)
    : wxWindow(parent, id, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE, "panel"), columns_(columns), buffer_(10, 10)
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    const int height = wxRendererNative::Get().GetHeaderButtonHeight(this);
    // Equal minimum and maximum pin the height to the theme's button; -1 leaves the width free.
    SetMinSize(wxSize(-1, height));
    SetMaxSize(wxSize(-1, height));
    Bind(wxEVT_PAINT, &QvxReportHeader::OnPaint, this);
    Bind(wxEVT_SIZE, &QvxReportHeader::OnSize, this);
    Bind(wxEVT_LEFT_DOWN, &QvxReportHeader::OnLeftDown, this);
    Bind(wxEVT_MOTION, &QvxReportHeader::OnMotion, this);
    Bind(wxEVT_LEFT_UP, &QvxReportHeader::OnLeftUp, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &QvxReportHeader::OnCaptureLost, this);
}

void QvxReportHeader::SetOffset(int x, int y)
{
    offset_ = wxPoint(x, y);
    Redraw();
}

QvxReportHeaderItem QvxReportHeader::Item(int column) const
{
    return QvxReportHeaderItem(wxPoint(columns_->Left(column), 0), wxSize(columns_->Width(column), GetClientSize().y),
                               wxString::FromUTF8(columns_->Title(column)));
}

void QvxReportHeader::Render()
{
    const wxSize client = GetClientSize();
    if (client.x <= 0 || client.y <= 0)
        return;
    if (buffer_.GetSize() != client)
        buffer_ = wxBitmap(client);
    qvx::app::wxVirtualMemoryDC dc(buffer_);
    dc.SetOrigin(offset_);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    for (int i = 0; i < columns_->Count(); ++i)
        Item(i).Draw(this, dc);
    // Lets go of the bitmap before OnPaint draws from it.
    dc.SelectObject(wxNullBitmap);
}

void QvxReportHeader::Redraw()
{
    Render();
    Refresh(false);
}

void QvxReportHeader::OnPaint(wxPaintEvent& /*event*/)
{
    wxPaintDC dc(this);
    dc.DrawBitmap(buffer_, 0, 0);
}

void QvxReportHeader::OnSize(wxSizeEvent& event)
{
    Render();
    event.Skip();
}

void QvxReportHeader::OnLeftDown(wxMouseEvent& event)
{
    // With an offset of 100, a click at 50 is tested at 150. Where two zones overlap, the lower
    // column index wins.
    const wxPoint at(event.GetX() + offset_.x, event.GetY());
    for (int i = 0; i < columns_->Count(); ++i) {
        if (Item(i).HitTest(at)) {
            dragColumn_ = i;
            // Keeps motion and the button's release coming while the pointer is outside the
            // header.
            if (!HasCapture())
                CaptureMouse();
            return;
        }
    }
}

void QvxReportHeader::OnMotion(wxMouseEvent& event)
{
    const int x = event.GetX() + offset_.x;
    if (dragColumn_ < 0) {
        SetCursor(columns_->ResizeZoneAt(x) >= 0 ? wxCursor(wxCURSOR_SIZEWE) : *wxSTANDARD_CURSOR);
        return;
    }
    if (!columns_->DragBorder(dragColumn_, x))
        return;
    Redraw();
    wxListEvent dragging(wxEVT_LIST_COL_DRAGGING, GetId());
    dragging.SetEventObject(this);
    dragging.m_col = dragColumn_;
    // In window coordinates, without the offset that x includes.
    dragging.m_pointDrag = event.GetPosition();
    dragging.SetExtraLong(columns_->TotalWidth());
    GetParent()->GetEventHandler()->AddPendingEvent(dragging);
}

void QvxReportHeader::EndDrag()
{
    if (dragColumn_ < 0)
        return;
    dragColumn_ = -1;
    SetCursor(*wxSTANDARD_CURSOR);
    if (HasCapture())
        ReleaseMouse();
}

void QvxReportHeader::OnLeftUp(wxMouseEvent& /*event*/)
{
    EndDrag();
}

void QvxReportHeader::OnCaptureLost(wxMouseCaptureLostEvent& /*event*/)
{
    // The capture is gone by now, so the drag ends without ReleaseMouse. The width reached so far
    // stays.
    dragColumn_ = -1;
    SetCursor(*wxSTANDARD_CURSOR);
}

} // namespace qvx::app::eventview
