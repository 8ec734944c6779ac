#pragma once

#include "views/event/core/ReportColumns.h"
#include "views/event/report/QvxReportHeader.h"
#include "views/event/report/QvxReportItemProvider.h"
#include "views/event/report/QvxReportList.h"

#include <wx/control.h>
#include <wx/listbase.h>
#include <wx/scrolbar.h>

#include <cstdint>

#include <initializer_list>
#include <string>

namespace qvx::app::eventview {

// The report control: a column header, the virtual list of rows and two
// scroll bars. It stores no row data: the owner gives it the number of rows
// and an item provider that draws them, so following a growing record costs
// one new count and a repaint however long the record is.
//
// Style values: 2 vertical grid lines, 4 horizontal ones; exactly 1 makes new
// columns as wide as their titles. The vertical scroll bar always stands at
// the top row. The owner hears of a cursor the user moved through a
// wxEVT_LIST_ITEM_SELECTED from the list, and of the context menu's requests
// through the events of QvxReportList.h.
class QvxReportCtrl : public wxControl {
public:
    static constexpr long kVerticalLines = 2;
    static constexpr long kHorizontalLines = 4;
    static constexpr long kTitleWidths = 1;

    QvxReportCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style);

    // A negative width is 80, or the title's width with the style value 1.
    // A column as wide as the widest of its title and the sample texts at
    // the control's font, with the cells' margins.
    void AddFittedColumn(const wxString& title, std::initializer_list<wxString> samples);
    void AddColumn(const wxString& title, int width);
    int GetColumnCount() const { return columns_.Count(); }
    int GetColumnWidth(int column) const { return columns_.Width(column); }
    // A negative width restores the title's width; refused outside the columns.
    void SetColumnWidth(int column, int width);
    wxString GetColumnTitle(int column) const { return wxString::FromUTF8(columns_.Title(column)); }
    void SetColumnTitle(int column, const wxString& title);
    wxString GetColumnWidths() const { return wxString::FromUTF8(columns_.WidthsText()); }
    void SetColumnWidths(const wxString& text);
    // The title's text width + 4 (and its height) in the control's font.
    wxSize MeasureText(const wxString& text) const;

    void SetItemProvider(QvxReportItemProvider* provider);
    void SetRowHeight(int pixels);
    void SetItemCount(int count);
    int GetItemCount() const { return list_->Model().ItemCount(); }
    int GetRowsPerPage() const { return list_->Model().RowsPerPage(); }
    int GetCursor() const { return list_->Model().Cursor(); }
    // No redraw, no notification; ignored outside the rows.
    void SetCursor(int row);
    bool GoToRow(int row);
    // No redraw; ignored outside the rows.
    void ScrollToRow(int row);
    int GetTopRow() const { return list_->Model().TopRow(); }
    void ShowLastRow();
    // The record grew to `count` rows: the new rows on the screen (in auto
    // mode the last row at the bottom of the page), the scroll bar set once.
    void ShowNewRows(int count);
    // Auto mode: every new page height shows the last row at the bottom.
    void SetFollowLastRow(bool follow) { list_->Model().SetFollowLastRow(follow); }
    // A new record: top row and cursor at 0, no selection.
    void ResetRows();
    bool GetSelection(int& from, int& to) const;
    void SelectAll();
    void ClearSelection();
    void Redraw();

    QvxReportHeader* Header() const { return header_; }
    QvxReportList* List() const { return list_; }
    wxScrollBar* HorizontalBar() const { return horizontal_; }
    wxScrollBar* VerticalBar() const { return vertical_; }
    // How often the vertical scroll bar was given new values (for tests).
    std::uint64_t VerticalBarSets() const { return verticalBarSets_; }

private:
    void SetVerticalBar();
    void SetHorizontalBar(int range);
    void OnColumnDragging(wxListEvent& event);
    void OnScroll(wxScrollEvent& event);
    void OnListScrolled(wxScrollWinEvent& event);
    void OnSize(wxSizeEvent& event);

    long style_;
    ReportColumns columns_;
    QvxReportHeader* header_;
    QvxReportList* list_;
    wxScrollBar* horizontal_;
    wxScrollBar* vertical_;
    std::uint64_t verticalBarSets_ = 0;
};

} // namespace qvx::app::eventview
