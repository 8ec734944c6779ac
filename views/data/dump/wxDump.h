#pragma once

#include <wx/bitmap.h>
#include <wx/colour.h>
#include <wx/event.h>
#include <wx/font.h>
#include <wx/panel.h>

#include "views/data/dump/CellImages.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qvx::app::dataview {

class SurfacePixels;

// One cell of the dump: a data cell, an ASCII cell, a header or the corner.
struct DumpCell {
    wxColour textColour = *wxBLACK;
    wxColour background = *wxWHITE;
    wxColour marker; // unset: no bar (the colour rules' mark along the bottom)
    wxColour highlight; // unset: none; else mixed half and half into the background
    int x = 0;
    int y = 0;
    int width = 40;
    int height = 24;
    // In an ASCII cell two characters per byte: the input digit ('0' A, '1'
    // B) and the character shown.
    wxString text;
    int error = 0; // 1 framing "F", 2 parity "P", 3 break "B", drawn in the corner
};

// What the dump reports to its top-level window, always queued, so the frame
// handles it after the control's own handler has returned.
class wxDumpEvent : public wxEvent {
public:
    explicit wxDumpEvent(wxEventType type = wxEVT_NULL, int id = 0) : wxEvent(id, type) {}
    wxEvent* Clone() const override { return new wxDumpEvent(*this); }

    int gridColumns = 0; // wxEVT_DUMP_SIZE
    int gridRows = 0;
    int cursorColumn = 0; // wxEVT_DUMP_CURSOR
    int cursorRow = 0;
    int pointerX = 0; // wxEVT_DUMP_CONTEXT, window coordinates
    int pointerY = 0;
    bool ctrlDown = false; // wxEVT_DUMP_CURSOR
    bool shiftDown = false;

    wxDECLARE_DYNAMIC_CLASS(wxDumpEvent);
};

wxDECLARE_EVENT(wxEVT_DUMP_SIZE, wxDumpEvent);
wxDECLARE_EVENT(wxEVT_DUMP_CONTEXT, wxDumpEvent);
wxDECLARE_EVENT(wxEVT_DUMP_CURSOR, wxDumpEvent);

// The grid at the centre of the data view: a header row of column labels, a
// column of row labels (addresses), rows of data cells, one byte each, and as
// the last column of every row the ASCII cell with the row's characters.
//
// The control knows nothing of the record: the frame writes the text and
// colours of every cell. The control lays the cells out, draws them into an
// off-screen bitmap (the paint handler only copies it), keeps a cursor cell,
// turns keys, clicks and the wheel into cursor moves and reports them. When
// the cursor would leave the grid at the top or the bottom it asks the frame
// to scroll the record by a line instead (a line-up or line-down scroll event
// to the top-level window).
class wxDump : public wxPanel {
public:
    enum Header { ColumnHeaders, RowHeaders };

    wxDump(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize);

    // Grid and layout. `columns` counts the ASCII column; both at least 1.
    bool SetGridSize(int rows, int columns);
    void LayoutCells();
    void SetCellWidth(int width, bool allColumns);
    void SetColumnWidth(int column, int width);
    void SetHeaderSize(Header which, int size);
    void SetLabel(Header which, const wxString& text, int index);
    int GetColumnWidth(int column) const;
    void SetDisplayFont(const wxFont& font);
    const wxFont& GetDisplayFont() const { return cellFont_; }
    wxSize GetCharExtent(const wxString& character);
    int GetRows() const { return rows_; }
    int GetColumns() const { return columns_; }
    int GetVisibleBytes() const { return rows_ * (columns_ - 1); }
    int GetPageBytes() const { return (rows_ - 1) * (columns_ - 1); }
    int GetVirtualWidth() const { return virtualWidth_; }

    // Cells; nothing happens for a cell that does not exist, and nothing is drawn.
    void SetCellText(const wxString& text, int row, int column);
    void SetCellForeground(const wxColour& colour, int row, int column);
    void SetCellBackground(const wxColour& colour, int row, int column);
    void SetCellMarker(const wxColour& colour, int row, int column);
    void SetCellError(int row, int column, int code);
    const DumpCell* GetCell(int row, int column) const;
    const DumpCell* GetLabelCell(Header which, int index) const;

    bool SetHighlight(int byteIndex, const wxColour& colour);
    void ClearHighlights();

    // The cursor; its index counts the data cells row by row.
    int GetCursorColumn() const { return cursorColumn_; }
    int GetCursorRow() const { return cursorRow_; }
    int GetCursorIndex() const { return cursorRow_ * (columns_ - 1) + cursorColumn_; }
    void SetCursorCell(int row, int column);
    // An index beyond the grid puts the cursor on the last data cell.
    void SetCursorIndex(int byteIndex);
    void MoveCursorTo(int row, int column);
    void EnsureVisible(int row, int column);

    void SetScrollOffset(int x, int y);
    wxPoint GetScrollOffset() const { return scroll_; }

    // Draws the dirty cells and labels (PaintNow) or everything (Redraw)
    // into the bitmap, then lets the next paint copy what changed to the
    // window.
    void PaintNow();
    void Redraw();
    void MarkDirty(int row, int column, bool on);
    // The row's address label is drawn by the next partial redraw.
    void MarkLabelDirty(int row);
    // Counts the rebuilds and new layouts of the cells and font changes:
    // whoever fills the cells fills all of them again when it moved.
    unsigned GetLayoutGeneration() const { return generation_; }
    // The redraws that drew something, whole or in part.
    unsigned GetRepaints() const { return repaints_; }
    // The cells those redraws drew.
    unsigned GetCellsDrawn() const { return cellsDrawn_; }
    // The off-screen image, for tests that look at what is drawn.
    const wxBitmap& GetBitmap() const { return bitmap_; }
    // Tests: false draws every cell through the toolkit's text drawing, as
    // the pictures of the cells are made (the pixels to compare with).
    void SetCellPictures(bool on) { pictures_ = on; }
    const CellImages& GetCellPictures() const { return images_; }
    // Tests: false draws the pictures through the drawing context instead of
    // copying their pixels into the image (the pixels to compare with).
    void SetDirectCopies(bool on) { directCopies_ = on; }
    // The drawing contexts made for the image so far (each costs more than a
    // refill's copies of its cells).
    unsigned GetContextsMade() const { return contexts_; }
    // The pixels the window's paints took from the image so far.
    std::uint64_t GetPaintedArea() const { return paintedArea_; }
    // The pictures copied into the image as pixels so far.
    unsigned GetDirectCopies() const { return copies_; }

private:
    // While a redraw draws: the image's pixels, to copy pictures into.
    class PagePixelsScope {
    public:
        PagePixelsScope(wxDump& dump, wxDC& dc);
        ~PagePixelsScope();
        PagePixelsScope(const PagePixelsScope&) = delete;
        PagePixelsScope& operator=(const PagePixelsScope&) = delete;
        // Before the image leaves the context: what was copied is marked changed.
        void End();

    private:
        wxDump& dump_;
        std::unique_ptr<SurfacePixels> pixels_;
    };

    // A picture with its top left at the virtual point (x, y).
    // Through `gc` unless the image's pixels are at hand.
    void PlacePicture(wxGraphicsContext* gc, CellImages::Picture& picture, int x, int y);
    // The dirty labels and cells, into `area` what they cover; `dc` may be
    // null while the image's pixels are at hand (all is drawn from pictures).
    void DrawDirty(wxDC* dc, wxRect& area);
    void DrawCell(wxDC* dc, int row, int column);
    void DrawDataCell(wxDC* dc, const DumpCell& cell, bool cursor);
    void DrawDataCellPixels(wxDC& dc, const DumpCell& cell, const wxColour& fill);
    void DrawCursorFrame(wxDC& dc, const DumpCell& cell);
    void DrawAsciiCell(wxDC* dc, const DumpCell& cell, int row);
    void DrawAsciiCharacter(wxDC* dc, wxChar digit, wxChar character, int x, int y, int height, bool cursor);
    void DrawHeader(wxDC& dc, const DumpCell& cell);
    // A row's address label, from its picture.
    void DrawLabel(wxDC* dc, const DumpCell& cell);
    void SetHeaderStyle(wxDC& dc);
    // The width of "M" in the cell font, measured once per font.
    int CharacterWidth();
    void RefreshCell(const DumpCell& cell, wxRect& area) const;
    bool HitTest(const wxPoint& point, int& row, int& column) const;
    DumpCell* Cell(int row, int column);
    void MarkCursorDirty();

    bool MoveLeft();
    bool MoveRight();
    bool MoveUp();
    bool MoveDown();
    void PostScroll(wxEventType type);
    void PostCursor(bool ctrl, bool shift);
    void SendToFrame(wxEvent* event);

    void OnKeyDown(wxKeyEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnRightDown(wxMouseEvent& event);
    void OnMouseWheel(wxMouseEvent& event);
    void OnEnter(wxMouseEvent& event);
    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);

    int columns_ = 0;
    int rows_ = 0;
    wxBitmap bitmap_;
    int defaultWidth_ = 40;
    int defaultHeight_ = 24;
    std::vector<DumpCell> cells_;
    std::vector<DumpCell> columnHeaders_;
    std::vector<DumpCell> rowHeaders_;
    DumpCell corner_;
    int cursorColumn_ = 0;
    int cursorRow_ = 0;
    wxFont cellFont_;
    wxFont markerFont_;
    wxPoint scroll_{0, 0};
    int virtualWidth_ = 0;
    // One bit per cell of the whole grid, whatever its size.
    std::vector<bool> dirty_;
    std::vector<bool> labelDirty_;
    bool anyDirty_ = false;
    unsigned generation_ = 0;
    unsigned repaints_ = 0;
    unsigned cellsDrawn_ = 0;
    int characterWidth_ = 0; // 0: not measured in this font yet
    bool pictures_ = true;
    CellImages images_;
    bool directCopies_ = true;
    SurfacePixels* page_ = nullptr; // while a redraw draws, when its pixels can be written
    unsigned copies_ = 0;
    unsigned contexts_ = 0;
    std::uint64_t paintedArea_ = 0;
    std::string key_; // the look of the cell being drawn, reused
};

} // namespace qvx::app::dataview
