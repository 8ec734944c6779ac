#pragma once

#include "viewer/frame/gui/wxVirtualMemoryDC.h"
#include "views/event/core/ReportColumns.h"
#include "views/event/core/ReportListModel.h"
#include "views/event/report/QvxReportItemProvider.h"

#include <wx/bitmap.h>
#include <wx/control.h>
#include <wx/event.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace qvx::app::eventview {

// The list's context-menu requests for the frame (id 0, queued to the list's
// top-level window): the time marker on the cursor row (integer = the row),
// and the selection as a region.
wxDECLARE_EVENT(wxEVT_SET_TIME_MARKER, wxCommandEvent);
wxDECLARE_EVENT(wxEVT_CLEAR_TIME_MARKER, wxCommandEvent);
wxDECLARE_EVENT(wxEVT_COPY_AS_REGION, wxCommandEvent);

// The rows of the report control: it keeps the row logic (ReportListModel),
// draws the page through the item provider into a buffer, and turns mouse,
// wheel, keys and its context menu into moves. It tells its parent
// - at once, with wxEVT_SCROLLWIN_THUMBTRACK, the top row after every move
//   that scrolls (the parent sets its vertical scroll bar from it);
// - later (queued), with wxEVT_LIST_ITEM_SELECTED, the cursor row after a
//   click or a key the list handled.
class QvxReportList : public wxControl {
public:
    // The stripes of the rows: odd and even, selected or not.
    static const wxColour kOddRow, kEvenRow, kOddSelected, kEvenSelected;
    static wxColour StripeFor(int row, bool selected);

    QvxReportList(wxWindow* parent, wxWindowID id, ReportColumns* columns);

    ReportListModel& Model() { return model_; }
    const ReportListModel& Model() const { return model_; }
    void SetItemProvider(QvxReportItemProvider* provider) { provider_ = provider; }
    QvxReportItemProvider* ItemProvider() const { return provider_; }
    void SetRowHeight(int pixels);
    int RowHeight() const { return rowHeight_; }
    void SetGridLines(bool vertical, bool horizontal);
    void SetOffset(int x, int y) { offset_ = wxPoint(x, y); }
    wxPoint GetOffset() const { return offset_; }
    // Ctrl+Up and Ctrl+Down are left to the window's menu (its accelerators),
    // not taken as cursor moves.
    void LeaveCtrlUpDownToMenu(bool leave) { ctrlUpDownToMenu_ = leave; }

    // The whole page into the buffer.
    void Render();
    // Render, and the window shows it.
    void Redraw();
    // After the record grew: moves the rows that stay on the page and draws
    // only the new ones and those scrolled in (everything when the page drawn
    // last does not fit any more: another cursor, selection, size, columns or
    // marker); the window shows what changed.
    void RepaintNewRows();
    // Renders and rows whose cells were drawn since construction (for tests
    // and benchmarks).
    std::uint64_t Renders() const { return renders_; }
    std::uint64_t RenderedRows() const { return renderedRows_; }
    // The pixels the list filled as background (stripes and the white right
    // of the columns), and the drawing contexts it opened on its buffers.
    std::uint64_t FilledPixels() const { return filledPixels_; }
    std::uint64_t BufferContexts() const { return bufferContexts_; }
    // The picture drawn. Reading it ends the context on it: the toolkit
    // keeps a copy for reading that later drawing would not reach.
    const wxBitmap& Buffer() const
    {
        bufferDc_.reset();
        return buffer_;
    }
    // The scroll notification: the parent is told the top row, now.
    void NotifyScroll();
    // The row under a point of the window.
    int RowAt(int y) const;

    // The context menu's command ids (one set per process).
    static int StartSelectionId();
    static int EndSelectionId();
    static int ClearRegionId();
    static int CopyAsRegionId();
    static int SetTimeMarkerId();
    static int ClearTimeMarkerId();
    // Runs one of the context menu's commands (as the menu does when chosen).
    void RunMenuCommand(int id);

private:
    // Everything but the rows that the picture in the buffer depends on.
    struct PictureKey {
        int cursor = 0, anchor = 0, length = 0, rowHeight = 0;
        wxPoint offset;
        wxSize client;
        std::vector<int> widths;
        std::uint64_t providerVersion = 0;
        bool operator==(const PictureKey&) const = default;
    };
    PictureKey CurrentKey() const;
    // Moves the rows in the buffer up by `shift` rows, then draws page rows
    // `firstRow` .. the foot (0: the whole page).
    void RenderRows(int firstRow, int shift);
    // Moves the buffer's rows up by `rows` rows, drawing on `dc` (on the buffer).
    void ShiftBuffer(wxDC& dc, int rows);
    void Apply(const ListReaction& reaction);
    void UpdateRowsPerPage();
    void QueueToFrame(wxEventType type, int value);
    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnRightDown(wxMouseEvent& event);
    void OnContextMenu(wxContextMenuEvent& event);
    void ShowContextMenu(const wxPoint& at);
    void OnWheel(wxMouseEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnMenu(wxCommandEvent& event);

    ReportListModel model_;
    ReportColumns* columns_;
    QvxReportItemProvider* provider_ = nullptr;
    int rowHeight_;
    bool verticalLines_ = false;
    bool horizontalLines_ = false;
    bool ctrlUpDownToMenu_ = false;
    wxBitmap buffer_;
    mutable std::unique_ptr<qvx::app::wxVirtualMemoryDC> bufferDc_; // drawing on buffer_
    wxPoint offset_{0, 0};
    wxColour highlightText_;
    std::uint64_t renders_ = 0;
    std::uint64_t renderedRows_ = 0;
    std::uint64_t filledPixels_ = 0;
    std::uint64_t bufferContexts_ = 0;
    // The page in the buffer: its top row and item count, and what else it shows.
    bool drawn_ = false;
    int drawnTop_ = 0;
    int drawnCount_ = 0;
    PictureKey drawnKey_;
};

} // namespace qvx::app::eventview
