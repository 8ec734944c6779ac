#pragma once

#include "views/event/core/ReportColumns.h"

#include <wx/bitmap.h>
#include <wx/window.h>

namespace qvx::app::eventview {

// One column's button in the header, drawn at virtual coordinates (the
// header's context shifts it by the horizontal scroll position).
class QvxReportHeaderItem {
public:
    QvxReportHeaderItem(const wxPoint& position, const wxSize& size, const wxString& title)
        : position_(position), size_(size), title_(title)
    {
    }
    virtual ~QvxReportHeaderItem() = default;

    wxRect Rect() const { return wxRect(position_, size_); }
    // The resize zone: two pixels either side of the right border.
    virtual bool HitTest(const wxPoint& point) const;
    virtual void Draw(wxWindow* window, wxDC& dc) const;

private:
    wxPoint position_;
    wxSize size_;
    wxString title_;
};

// The fitted title ("Times... ", "..." or the whole title) for a column width.
wxString FittedTitle(wxDC& dc, const wxString& title, int columnWidth);

// The column header of the report control. Its columns are the control's
// (one model for header and list); it draws them into a buffer and lets the
// user drag a column's right border, telling its parent with
// wxEVT_LIST_COL_DRAGGING (extra long: the total width).
class QvxReportHeader : public wxWindow {
public:
    QvxReportHeader(wxWindow* parent, wxWindowID id, ReportColumns* columns);

    void SetOffset(int x, int y);
    wxPoint GetOffset() const { return offset_; }
    QvxReportHeaderItem Item(int column) const;
    void Render();
    void Redraw();
    int DragColumn() const { return dragColumn_; }
    const wxBitmap& Buffer() const { return buffer_; }

private:
    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);
    void EndDrag();

    ReportColumns* columns_;
    wxBitmap buffer_;
    wxPoint offset_{0, 0};
    int dragColumn_ = -1;
};

} // namespace qvx::app::eventview
