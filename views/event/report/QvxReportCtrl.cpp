/*
 * Joins a header, a row list and two scroll bars into one report control and keeps them in step.
 * Header and list share columns_, so a column change is made there once and then redrawn where it
 * shows. The row count, top row, cursor and selection live in the list's model, which the methods
 * here change before they set the vertical bar or redraw. Scrolling runs both ways: OnScroll
 * carries the bars' moves to the header and list, and OnListScrolled carries the list's own
 * scrolling back to the bar.
 */
#include "views/event/report/QvxReportCtrl.h"

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/listbase.h>
#include <wx/settings.h>
#include <wx/sizer.h>

#include <algorithm>

namespace qvx::app::eventview {

namespace {

// One set of ids serves all controls of this class. Both bars also share theirs, so OnScroll tells
// them apart by object, not by id.
const int kHeaderId = wxNewId();
const int kListId = wxNewId();
const int kScrollBarId = wxNewId();

} // namespace

QvxReportCtrl::QvxReportCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
    : wxControl(parent, id, pos, size, wxBORDER_NONE, wxDefaultValidator, "control"), style_(style)
{
    // Its header, list and scroll bars cover it, and it has no colour of its
    // own: there is no background to erase. Without this, every repaint of
    // the list made a drawing context for it that asked the theme for its
    // font and colours, and drew nothing.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    // Child windows are destroyed by their parent, so none of these pointers is deleted here.
    header_ = new QvxReportHeader(this, kHeaderId, &columns_);
    list_ = new QvxReportList(this, kListId, &columns_);
    list_->SetGridLines((style & kVerticalLines) != 0, (style & kHorizontalLines) != 0);
    horizontal_ = new wxScrollBar(this, kScrollBarId, wxDefaultPosition, wxDefaultSize, wxSB_HORIZONTAL,
                                  wxDefaultValidator, "scrollBar");
    vertical_ = new wxScrollBar(this, kScrollBarId, wxDefaultPosition, wxDefaultSize, wxSB_VERTICAL, wxDefaultValidator,
                                "scrollBar");
    // Header, list and horizontal bar are stacked, and the vertical bar stands beside all three.
    // Only the list has a proportion, so it takes the height left over.
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(header_, 0, wxEXPAND);
    column->Add(list_, 1, wxEXPAND);
    column->Add(horizontal_, 0, wxEXPAND);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(column, 1, wxEXPAND);
    row->Add(vertical_, 0, wxEXPAND);
    SetSizer(row);
    SetAutoLayout(true);

    Bind(wxEVT_LIST_COL_DRAGGING, &QvxReportCtrl::OnColumnDragging, this, kHeaderId);
    // Scroll events travel up from the bars to this control, so one handler bound here without an
    // id gets them from both.
    Bind(wxEVT_SCROLL_TOP, &QvxReportCtrl::OnScroll, this);
    Bind(wxEVT_SCROLL_BOTTOM, &QvxReportCtrl::OnScroll, this);
    Bind(wxEVT_SCROLL_LINEUP, &QvxReportCtrl::OnScroll, this);
    Bind(wxEVT_SCROLL_LINEDOWN, &QvxReportCtrl::OnScroll, this);
    Bind(wxEVT_SCROLL_PAGEUP, &QvxReportCtrl::OnScroll, this);
    Bind(wxEVT_SCROLL_PAGEDOWN, &QvxReportCtrl::OnScroll, this);
    Bind(wxEVT_SCROLL_THUMBTRACK, &QvxReportCtrl::OnScroll, this);
    Bind(wxEVT_SCROLL_THUMBRELEASE, &QvxReportCtrl::OnScroll, this);
    Bind(wxEVT_SCROLL_CHANGED, &QvxReportCtrl::OnScroll, this);
    Bind(wxEVT_SCROLLWIN_THUMBTRACK, &QvxReportCtrl::OnListScrolled, this);
    Bind(wxEVT_SIZE, &QvxReportCtrl::OnSize, this);
}

wxSize QvxReportCtrl::MeasureText(const wxString& text) const
{
    // Measuring needs a drawing context, and a small memory bitmap gives one without painting on
    // the control.
    wxBitmap scratch(200, 40);
    wxMemoryDC dc(scratch);
    dc.SetFont(GetFont());
    const wxSize extent = dc.GetTextExtent(text);
    return wxSize(extent.x + 4, extent.y);
}

void QvxReportCtrl::AddColumn(const wxString& title, int width)
{
    if (width < 0 && style_ == kTitleWidths)
        width = MeasureText(title).x;
    columns_.Add(title.utf8_string(), width);
    header_->Redraw();
    list_->Redraw();
}

void QvxReportCtrl::AddFittedColumn(const wxString& title, std::initializer_list<wxString> samples)
{
    // MeasureText already adds 4, so a sample 80 pixels wide asks for 88, while a title of that
    // width asks for 84.
    int width = MeasureText(title).x;
    // A cell's text starts 2 pixels in; keep as much room at its end.
    for (const wxString& sample : samples)
        width = std::max(width, MeasureText(sample).x + 4);
    AddColumn(title, width);
}

void QvxReportCtrl::SetColumnWidth(int column, int width)
{
    // When columns_ reports no change, the bar and both redraws are spared.
    if (!columns_.SetWidth(column, width, MeasureText(GetColumnTitle(column)).x))
        return;
    SetHorizontalBar(columns_.TotalWidth());
    header_->Redraw();
    list_->Redraw();
}

void QvxReportCtrl::SetColumnTitle(int column, const wxString& title)
{
    // Titles show in the header only, so the list is not redrawn.
    if (columns_.SetTitle(column, title.utf8_string()))
        header_->Redraw();
}

void QvxReportCtrl::SetColumnWidths(const wxString& text)
{
    columns_.SetWidthsText(text.utf8_string());
    SetHorizontalBar(columns_.TotalWidth());
    header_->Redraw();
    list_->Redraw();
}

void QvxReportCtrl::SetItemProvider(QvxReportItemProvider* provider)
{
    list_->SetItemProvider(provider);
}

void QvxReportCtrl::SetRowHeight(int pixels)
{
    // The rows that fit on a page depend on the row height, so the bar follows.
    list_->SetRowHeight(pixels);
    SetVerticalBar();
}

void QvxReportCtrl::SetVerticalBar()
{
    const ReportListModel& m = list_->Model();
    const int page = std::max(m.RowsPerPage(), 1);
    // A page step keeps one row of the old page in view: 20 rows a page step by 19. Both values
    // stay at 1 or more, even in a list too low for one row.
    const int step = std::max(page - 1, 1);
    // The toolkit reconfigures the bar, and lays it out again, at every set:
    // only a value that differs from what it shows is set.
    if (vertical_->GetThumbPosition() == m.TopRow() && vertical_->GetThumbSize() == page &&
        vertical_->GetRange() == m.ItemCount() && vertical_->GetPageSize() == step)
        return;
    ++verticalBarSets_;
    vertical_->SetScrollbar(m.TopRow(), page, m.ItemCount(), step);
}

void QvxReportCtrl::SetHorizontalBar(int range)
{
    // The client width less the vertical bar's, at least 1. With 785 visible, columns of 600 in
    // total give a range of 785, which leaves nothing to scroll.
    const int visible = std::max(GetClientSize().x - wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, this), 1);
    horizontal_->SetScrollbar(horizontal_->GetThumbPosition(), visible, std::max(range, visible), visible);
}

void QvxReportCtrl::SetItemCount(int count)
{
    // Sets the count and the bar without asking for a redraw; ShowNewRows also repaints.
    list_->Model().SetItemCount(count);
    SetVerticalBar();
}

void QvxReportCtrl::SetCursor(int row)
{
    list_->Model().SetCursor(row);
}

bool QvxReportCtrl::GoToRow(int row)
{
    if (!list_->Model().GoToRow(row))
        return false;
    list_->NotifyScroll();
    list_->Redraw();
    return true;
}

void QvxReportCtrl::ScrollToRow(int row)
{
    // Rows outside 0 to count - 1 are ignored, so an empty list ignores every row.
    if (row < 0 || row >= list_->Model().ItemCount())
        return;
    list_->Model().SetTopRow(row);
    SetVerticalBar();
}

void QvxReportCtrl::ShowLastRow()
{
    if (!list_->Model().ShowLastRow())
        return;
    list_->NotifyScroll();
    list_->Redraw();
}

void QvxReportCtrl::ShowNewRows(int count)
{
    // The count and the top row first, then the bar once for both.
    ReportListModel& m = list_->Model();
    m.SetItemCount(count);
    // The top row moves to the end only while the model follows the last row; otherwise the rows
    // in view stay where they are. The count must be set before, as it decides which row is last.
    if (m.FollowsLastRow())
        m.ShowLastRow();
    SetVerticalBar();
    list_->RepaintNewRows();
}

void QvxReportCtrl::ResetRows()
{
    list_->Model().Reset();
    SetVerticalBar();
}

bool QvxReportCtrl::GetSelection(int& from, int& to) const
{
    const RowSelection& s = list_->Model().Selection();
    if (s.IsEmpty())
        return false;
    // Handed out as anchor and end, without sorting. When nothing is selected, `from` and `to`
    // keep the caller's values.
    from = s.Anchor();
    to = s.End();
    return true;
}

void QvxReportCtrl::SelectAll()
{
    if (list_->Model().SelectAll())
        list_->Redraw();
}

void QvxReportCtrl::ClearSelection()
{
    list_->Model().ClearSelection();
    list_->Redraw();
}

void QvxReportCtrl::Redraw()
{
    list_->Redraw();
}

void QvxReportCtrl::OnColumnDragging(wxListEvent& event)
{
    const int visible = std::max(GetClientSize().x - wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, this), 1);
    const int total = static_cast<int>(event.GetExtraLong());
    // The range comes from the total in the event, not from columns_: with 785 visible, a total of
    // 1000 and a header offset of 40 it is 1040.
    horizontal_->SetScrollbar(horizontal_->GetThumbPosition(), visible,
                              std::max(total, visible) + header_->GetOffset().x, visible);
    list_->Redraw();
}

void QvxReportCtrl::OnScroll(wxScrollEvent& event)
{
    if (event.GetEventObject() == horizontal_) {
        const int x = event.GetPosition();
        // Header and list take the same offset, or the titles would no longer stand above their
        // columns.
        header_->SetOffset(x, 0);
        list_->SetOffset(x, 0);
        list_->Redraw();
    } else if (event.GetEventObject() == vertical_) {
        // The bar already stands at this position, so only the model and the list are brought up
        // to it.
        list_->Model().SetTopRow(event.GetPosition());
        list_->Redraw();
    } else {
        // Scroll events of other windows are passed on.
        event.Skip();
    }
}

void QvxReportCtrl::OnListScrolled(wxScrollWinEvent& /*event*/)
{
    // The list tells its top row; the thumb stands there.
    SetVerticalBar();
}

void QvxReportCtrl::OnSize(wxSizeEvent& event)
{
    // Laid out first, since the vertical bar's page is taken from the list's rows per page, which
    // depend on its new height.
    Layout();
    SetHorizontalBar(columns_.TotalWidth());
    SetVerticalBar();
    // Read back after the bar was set, so that header and list follow the position it holds with
    // its new range.
    const int x = horizontal_->GetThumbPosition();
    header_->SetOffset(x, 0);
    list_->SetOffset(x, 0);
    event.Skip();
}

} // namespace qvx::app::eventview
