/*
 * Shows a grid of bytes with an address column, column headers and a last column of characters,
 * all drawn into bitmap_, which OnPaint copies to the window. The setters only store values in the
 * cells; MarkDirty and MarkLabelDirty note what changed, PaintNow draws those parts and Redraw
 * draws everything. Cells have grid coordinates, and scroll_ is what separates these from window
 * coordinates. Keys, wheel and clicks move the cursor and queue events to the top-level window,
 * which is asked to scroll when the cursor would leave the grid upwards or downwards.
 */
#include "views/data/dump/wxDump.h"

#include "viewer/frame/gui/wxVirtualMemoryDC.h"
#include "views/data/dump/SurfacePixels.h"

#include <wx/dcclient.h>
#include <wx/settings.h>
#include <wx/toplevel.h>

#include <algorithm>

namespace qvx::app::dataview {

wxIMPLEMENT_DYNAMIC_CLASS(wxDumpEvent, wxEvent);
wxDEFINE_EVENT(wxEVT_DUMP_SIZE, wxDumpEvent);
wxDEFINE_EVENT(wxEVT_DUMP_CONTEXT, wxDumpEvent);
wxDEFINE_EVENT(wxEVT_DUMP_CURSOR, wxDumpEvent);

namespace {

const wxColour kHeaderText(64, 64, 64);
const wxColour kHeaderPen(160, 160, 160);
const wxColour kErrorLetter(192, 0, 0);
// Characters of the last column whose digit is '0' take the first colour, those with another digit
// the second.
const wxColour kAsciiA(255, 0, 0);
const wxColour kAsciiB(0, 0, 255);
// A window narrower or lower than this keeps its grid on a resize, and a narrower one is not
// scrolled to the cursor.
constexpr int kMinimumSize = 100;

// The raw bytes have a fixed length, so neighbouring numbers in a key cannot run together as the
// digits of 1, 23 and 12, 3 would.
void AppendNumber(std::string& key, int value)
{
    key.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// The leading byte tells an unset colour from black: black is 1, 0, 0, 0, an unset one a single 0.
void AppendColour(std::string& key, const wxColour& colour)
{
    if (!colour.IsOk()) {
        key += '\0';
        return;
    }
    key += '\1';
    key += static_cast<char>(colour.Red());
    key += static_cast<char>(colour.Green());
    key += static_cast<char>(colour.Blue());
}

// The mean of both colours per channel, rounded down: 255 over 192 gives 223.
wxColour Mix(const wxColour& highlight, const wxColour& background)
{
    return wxColour(static_cast<unsigned char>((highlight.Red() + background.Red()) / 2),
                    static_cast<unsigned char>((highlight.Green() + background.Green()) / 2),
                    static_cast<unsigned char>((highlight.Blue() + background.Blue()) / 2));
}

} // namespace

// wxWANTS_CHARS lets the arrow keys reach OnKeyDown instead of moving the focus between controls.
// The first bitmap's size is only a start; Redraw replaces it when the client area differs.
wxDump::wxDump(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : wxPanel(parent, id, pos, size, wxWANTS_CHARS, "panel"), bitmap_(1000, 800),
      cellFont_(wxFontInfo(8).Family(wxFONTFAMILY_TELETYPE).Bold()),
      markerFont_(wxFontInfo(8).Family(wxFONTFAMILY_SWISS).Bold())
{
    // Keeps the toolkit from erasing the window before OnPaint, which would flicker.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    corner_.width = defaultWidth_;
    corner_.height = defaultHeight_;
    Bind(wxEVT_ENTER_WINDOW, &wxDump::OnEnter, this);
    Bind(wxEVT_KEY_DOWN, &wxDump::OnKeyDown, this);
    Bind(wxEVT_LEFT_DOWN, &wxDump::OnLeftDown, this);
    Bind(wxEVT_RIGHT_DOWN, &wxDump::OnRightDown, this);
    Bind(wxEVT_PAINT, &wxDump::OnPaint, this);
    Bind(wxEVT_SIZE, &wxDump::OnSize, this);
    Bind(wxEVT_MOUSEWHEEL, &wxDump::OnMouseWheel, this);
}

// Starts the grid afresh: texts, colours, markers and errors are gone and widths are back at the
// default, the last column's too. A caller who wants to keep that width has to save it, as OnSize
// does. A cursor outside the new grid goes to row or column 0, not to the nearest edge.
bool wxDump::SetGridSize(int rows, int columns)
{
    rows_ = std::max(1, rows);
    columns_ = std::max(1, columns);
    if (cursorRow_ > rows_ - 1)
        cursorRow_ = 0;
    if (cursorColumn_ > columns_ - 1)
        cursorColumn_ = 0;
    DumpCell cell;
    cell.width = defaultWidth_;
    cell.height = defaultHeight_;
    cells_.assign(static_cast<std::size_t>(rows_) * static_cast<std::size_t>(columns_), cell);
    columnHeaders_.assign(static_cast<std::size_t>(columns_), cell);
    DumpCell rowHeader = cell;
    rowHeader.width = corner_.width;
    rowHeaders_.assign(static_cast<std::size_t>(rows_), rowHeader);
    for (DumpCell& header : columnHeaders_)
        header.height = corner_.height;
    // One flag per cell and per row, in step with the vectors above. Nothing is marked, so the new
    // grid shows only after a Redraw.
    dirty_.assign(cells_.size(), false);
    labelDirty_.assign(static_cast<std::size_t>(rows_), false);
    LayoutCells();
    // With 17 columns the headers run from " 00" to " 0f", and the 17th is the character column.
    for (int c = 0; c < columns_ - 1; ++c)
        columnHeaders_[static_cast<std::size_t>(c)].text = wxString::Format(" %02x", c);
    columnHeaders_.back().text = " ASCII";
    return true;
}

// Places headers and cells in grid coordinates. Columns step by defaultWidth_ whatever width their
// cells have, so the last column can be wider without moving the others. It has to run after a
// change of widths or header sizes.
void wxDump::LayoutCells()
{
    corner_.x = 0;
    corner_.y = 0;
    for (int c = 0; c < columns_; ++c) {
        DumpCell& header = columnHeaders_[static_cast<std::size_t>(c)];
        header.x = corner_.width + c * defaultWidth_;
        header.y = 0;
    }
    int y = corner_.height;
    for (int r = 0; r < rows_; ++r) {
        DumpCell& header = rowHeaders_[static_cast<std::size_t>(r)];
        header.x = 0;
        header.y = y;
        y += header.height;
    }
    y = corner_.height;
    for (int r = 0; r < rows_; ++r) {
        for (int c = 0; c < columns_; ++c) {
            DumpCell& cell = *Cell(r, c);
            cell.x = corner_.width + c * defaultWidth_;
            cell.y = y;
        }
        y += Cell(r, columns_ - 1)->height;
    }
    // With a corner of 60, 16 columns of 20 and a last column of 130 this is 60 + 320 + 130 = 510.
    virtualWidth_ =
        corner_.width + (columns_ - 1) * defaultWidth_ + (rows_ > 0 ? Cell(rows_ - 1, columns_ - 1)->width : 0);
    SetVirtualSize(virtualWidth_, GetClientSize().y);
    ++generation_;
}

// Without allColumns the present cells keep their width, and only the next SetGridSize and
// LayoutCells use the new one. The character column is left out, as its width depends on its text.
void wxDump::SetCellWidth(int width, bool allColumns)
{
    defaultWidth_ = std::max(1, width);
    if (!allColumns)
        return;
    for (int c = 0; c < columns_ - 1; ++c)
        SetColumnWidth(c, defaultWidth_);
}

// Sets widths only; positions and virtualWidth_ follow at the next LayoutCells.
void wxDump::SetColumnWidth(int column, int width)
{
    if (column < 0 || column >= columns_)
        return;
    columnHeaders_[static_cast<std::size_t>(column)].width = width;
    for (int r = 0; r < rows_; ++r)
        Cell(r, column)->width = width;
}

// A new header size shifts the cells, hence the new layout; drawing it is left to the caller.
void wxDump::SetHeaderSize(Header which, int size)
{
    if (which == ColumnHeaders) {
        corner_.height = size;
        for (DumpCell& header : columnHeaders_)
            header.height = size;
    } else {
        corner_.width = size;
        for (DumpCell& header : rowHeaders_)
            header.width = size;
    }
    LayoutCells();
}

// Only stores the text. A row's label shows after MarkLabelDirty and PaintNow, a column's header
// only after a Redraw, since DrawDirty does not draw column headers.
void wxDump::SetLabel(Header which, const wxString& text, int index)
{
    std::vector<DumpCell>& headers = which == ColumnHeaders ? columnHeaders_ : rowHeaders_;
    if (index >= 0 && index < static_cast<int>(headers.size()))
        headers[static_cast<std::size_t>(index)].text = text;
}

int wxDump::GetColumnWidth(int column) const
{
    return column >= 0 && column < columns_ ? columnHeaders_[static_cast<std::size_t>(column)].width : 0;
}

// The keys of the pictures do not name the font, so old pictures would be found again under the
// same keys; the store has to be emptied.
void wxDump::SetDisplayFont(const wxFont& font)
{
    if (!font.IsOk())
        return;
    cellFont_ = font;
    // 0 makes CharacterWidth measure again.
    characterWidth_ = 0;
    images_.Clear();
    ++generation_;
}

wxSize wxDump::GetCharExtent(const wxString& character)
{
    wxClientDC dc(this);
    dc.SetFont(cellFont_);
    return dc.GetTextExtent(character);
}

// Null outside the grid, which the setters rely on to ignore bad places. The pointer holds until
// SetGridSize assigns the cells anew.
DumpCell* wxDump::Cell(int row, int column)
{
    if (row < 0 || row >= rows_ || column < 0 || column >= columns_)
        return nullptr;
    return &cells_[static_cast<std::size_t>(row) * static_cast<std::size_t>(columns_) +
                   static_cast<std::size_t>(column)];
}

const DumpCell* wxDump::GetCell(int row, int column) const
{
    return const_cast<wxDump*>(this)->Cell(row, column);
}

const DumpCell* wxDump::GetLabelCell(Header which, int index) const
{
    const std::vector<DumpCell>& headers = which == ColumnHeaders ? columnHeaders_ : rowHeaders_;
    return index >= 0 && index < static_cast<int>(headers.size()) ? &headers[static_cast<std::size_t>(index)] : nullptr;
}

// Like the other cell setters it neither marks nor draws: MarkDirty and then PaintNow bring the
// change to the window.
void wxDump::SetCellText(const wxString& text, int row, int column)
{
    if (DumpCell* cell = Cell(row, column))
        cell->text = text;
}

void wxDump::SetCellForeground(const wxColour& colour, int row, int column)
{
    if (DumpCell* cell = Cell(row, column))
        cell->textColour = colour;
}

void wxDump::SetCellBackground(const wxColour& colour, int row, int column)
{
    if (DumpCell* cell = Cell(row, column))
        cell->background = colour;
}

void wxDump::SetCellMarker(const wxColour& colour, int row, int column)
{
    if (DumpCell* cell = Cell(row, column))
        cell->marker = colour;
}

// Two bits are kept, the index of the letter drawn in the cell: 0 none, 1 F, 2 P, 3 B.
void wxDump::SetCellError(int row, int column, int code)
{
    if (DumpCell* cell = Cell(row, column))
        cell->error = code & 3;
}

// The index counts bytes, not cells, so the character column is left out: with 16 data columns
// byte 35 is row 2, column 3. False means that the byte lies outside the grid.
bool wxDump::SetHighlight(int byteIndex, const wxColour& colour)
{
    const int dataColumns = columns_ - 1;
    if (byteIndex < 0 || dataColumns <= 0)
        return false;
    const int row = byteIndex / dataColumns;
    const int column = byteIndex % dataColumns;
    DumpCell* cell = Cell(row, column);
    if (cell == nullptr)
        return false;
    cell->highlight = colour;
    MarkDirty(row, column, true);
    return true;
}

// Touches only cells that have a highlight, so a clear without highlights causes no painting.
void wxDump::ClearHighlights()
{
    for (std::size_t i = 0; i < cells_.size(); ++i) {
        if (cells_[i].highlight.IsOk()) {
            cells_[i].highlight = wxColour();
            dirty_[i] = true;
            anyDirty_ = true;
        }
    }
}

// Taking a mark back leaves anyDirty_ set, since other cells may still be marked; at worst
// PaintNow then finds nothing to draw.
void wxDump::MarkDirty(int row, int column, bool on)
{
    if (row < 0 || row >= rows_ || column < 0 || column >= columns_)
        return;
    dirty_[static_cast<std::size_t>(row) * static_cast<std::size_t>(columns_) + static_cast<std::size_t>(column)] = on;
    anyDirty_ = anyDirty_ || on;
}

void wxDump::MarkLabelDirty(int row)
{
    if (row >= 0 && row < rows_) {
        labelDirty_[static_cast<std::size_t>(row)] = true;
        anyDirty_ = true;
    }
}

// The cursor shows twice in its row, as a frame around the byte and as a box behind its character,
// so both cells need drawing.
void wxDump::MarkCursorDirty()
{
    MarkDirty(cursorRow_, cursorColumn_, true);
    MarkDirty(cursorRow_, columns_ - 1, true);
}

// Marks the old place before the move and the new one after it; without the first call the old
// frame would stay in the bitmap. The column stops at columns_ - 2, the last one with a byte.
void wxDump::SetCursorCell(int row, int column)
{
    MarkCursorDirty();
    cursorRow_ = std::clamp(row, 0, std::max(0, rows_ - 1));
    cursorColumn_ = std::clamp(column, 0, std::max(0, columns_ - 2));
    MarkCursorDirty();
}

// An index outside the grid goes to its nearest end: with 10 rows of 16 bytes, 200 becomes 159,
// which is row 9, column 15.
void wxDump::SetCursorIndex(int byteIndex)
{
    const int dataColumns = std::max(1, columns_ - 1);
    const int last = rows_ * dataColumns - 1;
    const int index = std::clamp(byteIndex, 0, std::max(0, last));
    SetCursorCell(index / dataColumns, index % dataColumns);
}

// Posts no cursor event, unlike a move by key, wheel or click. If EnsureVisible scrolls, its
// Redraw clears the marks and PaintNow has nothing left to do.
void wxDump::MoveCursorTo(int row, int column)
{
    SetCursorCell(row, column);
    EnsureVisible(cursorRow_, cursorColumn_);
    PaintNow();
}

// Scrolls sideways only; rows beyond the grid are the business of the scroll events.
void wxDump::EnsureVisible(int row, int column)
{
    const int width = GetClientSize().x;
    if (width < kMinimumSize || row > rows_ - 1 || column > columns_ - 2)
        return;
    const DumpCell* cell = Cell(row, column);
    if (cell == nullptr)
        return;
    const int x = cell->x;
    const int w = cell->width;
    int s = scroll_.x;
    // For a grid 510 wide in a window of 200: a cell at 220, 20 wide, gives 240 - 200 = 40, just
    // enough to show it. One at 340 has less than a window's width to its right, so the view goes
    // to the end, 310. To the left, a cell at 60 gives 0 because it fits there, which brings the
    // addresses back into view.
    if (x + w > s + width)
        s = virtualWidth_ - x < width ? virtualWidth_ - width : x + w - width;
    else if (x < s)
        s = x + w <= width ? 0 : x;
    // A window wider than the grid ends up at 0.
    s = std::clamp(s, 0, std::max(0, virtualWidth_ - width));
    if (s != scroll_.x)
        SetScrollOffset(s, scroll_.y);
}

// The bitmap holds only the visible part of the grid, so a new offset means drawing it all again.
// The offset is taken as given; EnsureVisible limits its own.
void wxDump::SetScrollOffset(int x, int y)
{
    scroll_ = wxPoint(x, y);
    Redraw();
}

// Draws a row's header straight into the context when there is neither a page nor a graphics
// context, otherwise places its picture. `dc` may be null only while page_ is set.
void wxDump::DrawLabel(wxDC* dc, const DumpCell& cell)
{
    wxGraphicsContext* gc = pictures_ && dc != nullptr ? dc->GetGraphicsContext() : nullptr;
    if (page_ == nullptr && gc == nullptr) {
        DrawHeader(*dc, cell);
        return;
    }
    // The first letter keeps headers (H), bytes (D), framed bytes (C) and characters (A) apart in
    // the one store.
    key_.assign(1, 'H');
    AppendNumber(key_, cell.width);
    AppendNumber(key_, cell.height);
    key_ += cell.text.utf8_string();
    CellImages::Picture& picture = images_.Get(key_, wxSize(cell.width, cell.height), [&](wxDC& picture) {
        // The picture has its own (0, 0), so a copy of the cell is moved there and the same
        // drawing code serves both ways.
        DumpCell atOrigin = cell;
        atOrigin.x = 0;
        atOrigin.y = 0;
        picture.SetBackground(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE)));
        picture.Clear();
        picture.SetFont(cellFont_);
        SetHeaderStyle(picture);
        DrawHeader(picture, atOrigin);
    });
    PlacePicture(gc, picture, cell.x, cell.y);
}

// With a page, rows of pixels are copied if the picture has them in the page's format, and the
// bitmap is painted if not. Without one, `gc` must not be null.
void wxDump::PlacePicture(wxGraphicsContext* gc, CellImages::Picture& picture, int x, int y)
{
    if (page_ != nullptr) {
        if (!picture.pixels.empty() && picture.format == page_->Format())
            page_->Write(picture.pixels, picture.size, x, y);
        else
            page_->Paint(picture.bitmap, x, y);
        ++copies_;
        return;
    }
    // Made once and kept with the picture, so later cells of the same look reuse it.
    if (picture.graphics.IsNull())
        picture.graphics = gc->CreateBitmap(picture.bitmap);
    gc->DrawBitmap(picture.graphics, x, y, picture.size.x, picture.size.y);
}

// Relies on SetHeaderStyle for pen, brush and text colour. The clip lies one pixel inside the
// border, so a long text cannot run over it, and it is removed again for what is drawn next.
void wxDump::DrawHeader(wxDC& dc, const DumpCell& cell)
{
    dc.DrawRectangle(cell.x, cell.y, cell.width, cell.height);
    dc.SetClippingRegion(cell.x + 1, cell.y + 1, std::max(0, cell.width - 2), std::max(0, cell.height - 2));
    dc.DrawText(cell.text, cell.x + 3, cell.y + 3);
    dc.DestroyClippingRegion();
}

void wxDump::DrawDataCell(wxDC* dc, const DumpCell& cell, bool cursor)
{
    wxGraphicsContext* gc = pictures_ && dc != nullptr ? dc->GetGraphicsContext() : nullptr;
    const wxColour fill = cell.highlight.IsOk() ? Mix(cell.highlight, cell.background) : cell.background;
    if (page_ == nullptr && gc == nullptr) {
        DrawDataCellPixels(*dc, cell, fill);
        if (cursor)
            DrawCursorFrame(*dc, cell);
        return;
    }
    // Copied into the image, the cursor's frame is in its cell's picture
    // (it lies within the cell); through the context it is drawn over it.
    const bool framed = cursor && page_ != nullptr;
    // The key has to hold whatever changes the pixels, or a cell would get another's picture.
    // defaultWidth_ is part of it because it places the error letter, and `fill` stands for both
    // highlight and background.
    key_.assign(1, framed ? 'C' : 'D');
    AppendNumber(key_, cell.width);
    AppendNumber(key_, cell.height);
    AppendNumber(key_, defaultWidth_);
    AppendColour(key_, cell.textColour);
    AppendColour(key_, fill);
    AppendColour(key_, cell.marker);
    key_ += static_cast<char>(cell.error & 3);
    key_ += cell.text.utf8_string();
    CellImages::Picture& picture = images_.Get(key_, wxSize(cell.width, cell.height), [&](wxDC& picture) {
        DumpCell atOrigin = cell;
        atOrigin.x = 0;
        atOrigin.y = 0;
        // The highlight is already mixed into `fill`.
        atOrigin.highlight = wxColour();
        atOrigin.background = fill;
        // What a whole redraw draws the cell on: the edges' corners
        // are only partly covered.
        picture.SetBackground(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE)));
        picture.Clear();
        picture.SetFont(cellFont_);
        DrawDataCellPixels(picture, atOrigin, fill);
        if (framed)
            DrawCursorFrame(picture, atOrigin);
    });
    PlacePicture(gc, picture, cell.x, cell.y);
    if (cursor && !framed)
        DrawCursorFrame(*dc, cell);
}

// Draws back to front: box, marker strip, text, error letter.
void wxDump::DrawDataCellPixels(wxDC& dc, const DumpCell& cell, const wxColour& fill)
{
    dc.SetPen(*wxLIGHT_GREY_PEN);
    dc.SetBrush(wxBrush(fill));
    dc.DrawRectangle(cell.x, cell.y, cell.width, cell.height);
    if (cell.marker.IsOk()) {
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(cell.marker));
        // A strip five pixels high just above the lower border: in a cell 20 high it covers rows
        // 14 to 18.
        dc.DrawRectangle(cell.x + 1, cell.y + cell.height - 6, cell.width - 2, 5);
    }
    dc.SetClippingRegion(cell.x + 1, cell.y + 1, std::max(0, cell.width - 2), std::max(0, cell.height - 2));
    dc.SetTextForeground(cell.textColour);
    dc.DrawText(cell.text, cell.x + 3, cell.y + 3);
    static const char* const kLetters[] = {"", "F", "P", "B"};
    if (cell.error != 0) {
        dc.SetTextForeground(kErrorLetter);
        dc.SetFont(markerFont_);
        dc.DrawText(kLetters[cell.error & 3], cell.x + defaultWidth_ - 10, cell.y + 1);
        // Later cells drawn with the same context expect the cell font.
        dc.SetFont(cellFont_);
    }
    dc.DestroyClippingRegion();
}

// The rectangle starts one pixel further in, so that the pen of width 2 stays on the cell and does
// not mark its neighbours.
void wxDump::DrawCursorFrame(wxDC& dc, const DumpCell& cell)
{
    dc.SetPen(wxPen(*wxBLACK, 2));
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawRectangle(cell.x + 1, cell.y + 1, cell.width - 1, cell.height - 1);
}

// Measured once per font, where 0 means not yet; at least 1, so characters do not all fall on one
// place.
int wxDump::CharacterWidth()
{
    if (characterWidth_ == 0) {
        // Measured as the image's own context measures.
        wxBitmap one(1, 1);
        wxMemoryDC dc(one);
        dc.SetFont(cellFont_);
        characterWidth_ = std::max(1, dc.GetTextExtent("M").x);
    }
    return characterWidth_;
}

// The text holds pairs of a digit and a character: "0a1b" shows a in the first colour and b in the
// second. An odd last character is not drawn. The inside is wiped white first, because fewer
// characters than before would leave old ones standing.
void wxDump::DrawAsciiCell(wxDC* dc, const DumpCell& cell, int row)
{
    const int characterWidth = CharacterWidth();
    const wxRect inside(cell.x + 1, cell.y + 1, cell.width - 2, cell.height - 2);
    if (page_ != nullptr) {
        page_->Fill(inside, *wxWHITE);
    } else {
        dc->SetBrush(*wxWHITE_BRUSH);
        dc->SetPen(*wxTRANSPARENT_PEN);
        dc->DrawRectangle(inside);
    }
    const std::size_t pairs = cell.text.length() / 2;
    for (std::size_t k = 0; k < pairs; ++k) {
        const int x = cell.x + 2 + static_cast<int>(k) * characterWidth;
        // The k-th pair belongs to the byte in data column k, so the cursor's column picks the
        // character to box.
        DrawAsciiCharacter(dc, cell.text[2 * k], cell.text[2 * k + 1], x, cell.y + 3, cell.height,
                           row == cursorRow_ && static_cast<int>(k) == cursorColumn_);
    }
    if (dc != nullptr)
        dc->SetPen(*wxLIGHT_GREY_PEN);
}

// A character of the ASCII cell at (x, y), on the cursor's box when it is the
// cursor's; its picture spans the box (the white of the cell elsewhere).
void wxDump::DrawAsciiCharacter(wxDC* dc, wxChar digit, wxChar character, int x, int y, int height, bool cursor)
{
    const int characterWidth = CharacterWidth();
    const wxColour& colour = digit == '0' ? kAsciiA : kAsciiB;
    wxGraphicsContext* gc = pictures_ && dc != nullptr ? dc->GetGraphicsContext() : nullptr;
    if (page_ != nullptr || gc != nullptr) {
        key_.assign(1, 'A');
        AppendNumber(key_, characterWidth);
        AppendNumber(key_, height);
        key_ += cursor ? '\1' : '\0';
        key_ += digit == '0' ? '\0' : '\1';
        AppendNumber(key_, static_cast<int>(character));
        // Two pixels less than the cell and placed at y - 2, which is cell.y + 1: the picture
        // fills the height between the borders.
        const wxSize size(characterWidth, height - 2);
        CellImages::Picture& picture = images_.Get(key_, size, [&](wxDC& picture) {
            picture.SetFont(cellFont_);
            picture.SetPen(*wxTRANSPARENT_PEN);
            picture.SetBrush(cursor ? *wxLIGHT_GREY_BRUSH : *wxWHITE_BRUSH);
            picture.DrawRectangle(0, 0, size.x, size.y);
            picture.SetTextForeground(colour);
            picture.DrawText(wxString(character), 0, 2);
        });
        PlacePicture(gc, picture, x, y - 2);
        return;
    }
    // DrawAsciiCell has already made the cell white and the pen transparent, so only the cursor's
    // box is left to fill.
    if (cursor) {
        dc->SetBrush(*wxLIGHT_GREY_BRUSH);
        dc->DrawRectangle(x, y - 2, characterWidth, height - 2);
    }
    dc->SetTextForeground(colour);
    dc->DrawText(wxString(character), x, y);
}

// `row` and `column` must lie in the grid, as the cell is used unchecked. With a null `dc`, page_
// must be set.
void wxDump::DrawCell(wxDC* dc, int row, int column)
{
    ++cellsDrawn_;
    const DumpCell& cell = *Cell(row, column);
    if (column == columns_ - 1)
        DrawAsciiCell(dc, cell, row);
    else
        DrawDataCell(dc, cell, row == cursorRow_ && column == cursorColumn_);
}

// Sets page_ for the scope's lifetime if the image's pixels can be reached. Otherwise page_ stays
// null and the cells are drawn through the context.
wxDump::PagePixelsScope::PagePixelsScope(wxDump& dump, wxDC& dc) : dump_(dump)
{
    if (dump_.pictures_ && dump_.directCopies_) {
        pixels_ = std::make_unique<SurfacePixels>(dc);
        if (pixels_->IsOk())
            dump_.page_ = pixels_.get();
    }
}

// page_ goes first so that it never points at a destroyed object. A second call, as from the
// destructor, does nothing more.
void wxDump::PagePixelsScope::End()
{
    dump_.page_ = nullptr;
    pixels_.reset();
}

wxDump::PagePixelsScope::~PagePixelsScope()
{
    End();
}

// Draws the whole visible part anew, for a new size, offset or grid. The bitmap always takes the
// client area's size, at least one pixel each way.
void wxDump::Redraw()
{
    const wxSize client = GetClientSize();
    const wxSize size(std::max(1, client.x), std::max(1, client.y));
    if (!bitmap_.IsOk() || bitmap_.GetSize() != size)
        bitmap_ = wxBitmap(size);
    {
        wxVirtualMemoryDC dc(bitmap_);
        ++contexts_;
        dc.SetOrigin(scroll_);
        dc.SetFont(cellFont_);
        dc.SetBackground(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE)));
        dc.Clear();
        // The headers come before the cells, which change pen, brush and text colour.
        SetHeaderStyle(dc);
        for (const DumpCell& header : columnHeaders_)
            DrawHeader(dc, header);
        dc.DrawText(_("Address"), corner_.x + 3, corner_.y + 3);
        for (const DumpCell& header : rowHeaders_)
            DrawHeader(dc, header);
        {
            // The inner block ends the scope, and with it reports the changed pixels, while the
            // context still holds the bitmap.
            PagePixelsScope page(*this, dc);
            for (int r = 0; r < rows_; ++r) {
                for (int c = 0; c < columns_; ++c)
                    DrawCell(&dc, r, c);
            }
        }
        dc.SelectObject(wxNullBitmap);
    }
    // Everything has just been drawn, so older marks are settled.
    std::fill(dirty_.begin(), dirty_.end(), false);
    std::fill(labelDirty_.begin(), labelDirty_.end(), false);
    anyDirty_ = false;
    ++repaints_;
    Refresh(false);
}

void wxDump::SetHeaderStyle(wxDC& dc)
{
    dc.SetTextForeground(kHeaderText);
    dc.SetPen(wxPen(kHeaderPen, 1));
    dc.SetBrush(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE)));
}

// From grid to window coordinates: with an offset of 40, a cell at x = 240 is refreshed at 200.
void wxDump::RefreshCell(const DumpCell& cell, wxRect& area) const
{
    area.Union(wxRect(cell.x - scroll_.x, cell.y - scroll_.y, cell.width, cell.height));
}

// Draws only what is marked and asks the window to repaint the area around it. It tries the pixels
// first and falls back to a drawing context when they cannot be reached.
void wxDump::PaintNow()
{
    if (!bitmap_.IsOk() || !anyDirty_)
        return;
    anyDirty_ = false;
    ++repaints_;
    wxRect area; // what changed, in window coordinates
    bool drawn = false;
    if (pictures_ && directCopies_) {
        // Every dirty part is a picture: copied into the image's pixels
        // without a drawing context, whose making costs more than the copies.
        SurfacePixels pixels(bitmap_, scroll_);
        if (pixels.IsOk()) {
            page_ = &pixels;
            DrawDirty(nullptr, area);
            // The pointer must not outlast `pixels`, whose end with this block also reports the
            // changes before the window is refreshed.
            page_ = nullptr;
            drawn = true;
        }
    }
    if (!drawn) {
        wxVirtualMemoryDC dc(bitmap_);
        ++contexts_;
        dc.SetOrigin(scroll_);
        dc.SetFont(cellFont_);
        SetHeaderStyle(dc);
        {
            PagePixelsScope page(*this, dc);
            DrawDirty(&dc, area);
        }
        dc.SelectObject(wxNullBitmap);
    }
    // One rectangle around all drawn parts, so unchanged cells between them are copied to the
    // window too.
    if (!area.IsEmpty())
        RefreshRect(area, false);
}

// Labels come first: drawn without pictures they need the header style PaintNow set on the
// context, which the cells overwrite. Marks are cleared one by one as their parts are drawn.
void wxDump::DrawDirty(wxDC* dc, wxRect& area)
{
    for (int r = 0; r < rows_; ++r) {
        if (!labelDirty_[static_cast<std::size_t>(r)])
            continue;
        const DumpCell& header = rowHeaders_[static_cast<std::size_t>(r)];
        DrawLabel(dc, header);
        RefreshCell(header, area);
        labelDirty_[static_cast<std::size_t>(r)] = false;
    }
    for (int r = 0; r < rows_; ++r) {
        for (int c = 0; c < columns_; ++c) {
            const std::size_t i =
                static_cast<std::size_t>(r) * static_cast<std::size_t>(columns_) + static_cast<std::size_t>(c);
            if (dirty_[i]) {
                DrawCell(dc, r, c);
                RefreshCell(cells_[i], area);
                dirty_[i] = false;
            }
        }
    }
}

void wxDump::OnPaint(wxPaintEvent&)
{
    // Needed even if nothing is drawn, since making it tells the system that the paint request was
    // answered.
    wxPaintDC dc(this);
    if (!bitmap_.IsOk())
        return;
    // Only what is to be painted, straight from the image: the context cuts
    // the drawing to its clip (a part copied out first would cost a new
    // picture of that part per paint).
    const wxRect area = GetUpdateRegion().GetBox().Intersect(wxRect(wxPoint(0, 0), bitmap_.GetSize()));
    if (area.IsEmpty())
        return;
    dc.SetClippingRegion(area);
    dc.DrawBitmap(bitmap_, 0, 0);
    paintedArea_ += static_cast<std::uint64_t>(area.width) * static_cast<std::uint64_t>(area.height);
}

// Queued events are handled later and then deleted by the toolkit, so `event` must come from `new`
// or Clone and must not be used after this call. Without a top-level window the dump's own handler
// gets it.
void wxDump::SendToFrame(wxEvent* event)
{
    wxWindow* top = wxGetTopLevelParent(this);
    wxEvtHandler* handler = top != nullptr ? top->GetEventHandler() : GetEventHandler();
    event->SetEventObject(this);
    wxQueueEvent(handler, event);
}

void wxDump::PostScroll(wxEventType type)
{
    SendToFrame(new wxScrollEvent(type, GetId(), 0, 0));
}

// The event carries the position as it is now; the cursor may have moved on by the time it is
// handled.
void wxDump::PostCursor(bool ctrl, bool shift)
{
    auto* event = new wxDumpEvent(wxEVT_DUMP_CURSOR, GetId());
    event->cursorColumn = cursorColumn_;
    event->cursorRow = cursorRow_;
    event->ctrlDown = ctrl;
    event->shiftDown = shift;
    SendToFrame(event);
}

// Goes to the end of the row above from column 0: with 16 bytes a row, from row 3, column 0 to row
// 2, column 15. In the first row there is none above, so the cursor takes the last column and a
// scroll is posted. False tells the caller that this happened.
bool wxDump::MoveLeft()
{
    if (cursorColumn_ > 0) {
        --cursorColumn_;
    } else if (cursorRow_ > 0) {
        --cursorRow_;
        cursorColumn_ = columns_ - 2;
    } else {
        cursorColumn_ = columns_ - 2;
        PostScroll(wxEVT_SCROLL_LINEUP);
        return false;
    }
    return true;
}

// The mirror of MoveLeft: past the last byte of the last row the cursor goes to column 0 of the
// same row, and the scroll event asks for the next line.
bool wxDump::MoveRight()
{
    if (cursorColumn_ < columns_ - 2) {
        ++cursorColumn_;
    } else if (cursorRow_ < rows_ - 1) {
        cursorColumn_ = 0;
        ++cursorRow_;
    } else {
        cursorColumn_ = 0;
        PostScroll(wxEVT_SCROLL_LINEDOWN);
        return false;
    }
    return true;
}

// At the first row the cursor stays where it is and only the scroll is posted.
bool wxDump::MoveUp()
{
    if (cursorRow_ > 0) {
        --cursorRow_;
        return true;
    }
    PostScroll(wxEVT_SCROLL_LINEUP);
    return false;
}

bool wxDump::MoveDown()
{
    if (cursorRow_ < rows_ - 1) {
        ++cursorRow_;
        return true;
    }
    PostScroll(wxEVT_SCROLL_LINEDOWN);
    return false;
}

void wxDump::OnKeyDown(wxKeyEvent& event)
{
    // Has to come before the move, while the cursor still names the old place.
    MarkCursorDirty();
    bool moved = false;
    switch (event.GetKeyCode()) {
        case WXK_HOME:
        case WXK_NUMPAD_HOME:
            if (event.ControlDown()) {
                // The frame gets a copy, since the toolkit's own event is gone when the queue is
                // handled.
                SendToFrame(event.Clone());
                return;
            }
            cursorColumn_ = 0;
            moved = true;
            break;
        case WXK_END:
        case WXK_NUMPAD_END:
            if (event.ControlDown()) {
                SendToFrame(event.Clone());
                return;
            }
            cursorColumn_ = std::max(0, columns_ - 2);
            moved = true;
            break;
        case WXK_LEFT:
        case WXK_NUMPAD_LEFT: moved = MoveLeft(); break;
        case WXK_RIGHT:
        case WXK_NUMPAD_RIGHT: moved = MoveRight(); break;
        case WXK_UP:
        case WXK_NUMPAD_UP: moved = MoveUp(); break;
        case WXK_DOWN:
        case WXK_NUMPAD_DOWN: moved = MoveDown(); break;
        default:
            // Everything else is the frame's (Page Up and Down, Ctrl+End).
            SendToFrame(event.Clone());
            event.Skip();
            return;
    }
    // A scroll was posted instead of a move, so no cursor event follows.
    if (!moved)
        return;
    // Only marks the new place; unless EnsureVisible scrolls, the drawing waits for the next
    // PaintNow.
    MarkCursorDirty();
    EnsureVisible(cursorRow_, cursorColumn_);
    PostCursor(event.ControlDown(), event.ShiftDown());
}

// Takes a point in grid coordinates. Headers are not searched, the character column is; on a miss
// `row` and `column` keep their values.
bool wxDump::HitTest(const wxPoint& point, int& row, int& column) const
{
    for (int r = 0; r < rows_; ++r) {
        for (int c = 0; c < columns_; ++c) {
            const DumpCell& cell =
                cells_[static_cast<std::size_t>(r) * static_cast<std::size_t>(columns_) + static_cast<std::size_t>(c)];
            if (wxRect(cell.x, cell.y, cell.width, cell.height).Contains(point)) {
                row = r;
                column = c;
                return true;
            }
        }
    }
    return false;
}

void wxDump::OnLeftDown(wxMouseEvent& event)
{
    SetFocus();
    int row = 0;
    int column = 0;
    // A click at x = 200 under an offset of 40 means grid point 240. Headers and the character
    // column do not move the cursor.
    if (!HitTest(event.GetPosition() + scroll_, row, column) || column == columns_ - 1)
        return;
    SetCursorCell(row, column);
    PostCursor(event.ControlDown(), event.ShiftDown());
}

// The pointer is passed on in window coordinates, without scroll_, and the cursor stays where it
// is.
void wxDump::OnRightDown(wxMouseEvent& event)
{
    auto* context = new wxDumpEvent(wxEVT_DUMP_CONTEXT, GetId());
    context->pointerX = event.GetX();
    context->pointerY = event.GetY();
    SendToFrame(context);
}

void wxDump::OnMouseWheel(wxMouseEvent& event)
{
    // 120 stands in for a missing delta and avoids a division by zero. A turn of 60 gives 0
    // notches and is passed on; a turn of 240 gives 2, but the cursor still moves by one row.
    const int delta = event.GetWheelDelta() > 0 ? event.GetWheelDelta() : 120;
    const int notches = event.GetWheelRotation() / delta;
    if (notches == 0) {
        event.Skip();
        return;
    }
    MarkCursorDirty();
    const bool moved = notches > 0 ? MoveUp() : MoveDown();
    if (!moved)
        return;
    MarkCursorDirty();
    EnsureVisible(cursorRow_, cursorColumn_);
    PostCursor(false, false);
}

void wxDump::OnEnter(wxMouseEvent& event)
{
    // Keys go to the window with the focus, so the dump takes it as soon as the pointer enters.
    SetFocusFromKbd();
    event.Skip();
}

void wxDump::OnSize(wxSizeEvent& event)
{
    const wxSize size = event.GetSize();
    if (size.x < kMinimumSize || size.y < kMinimumSize)
        return;
    // SetGridSize puts this column back to the default width, so it is saved and set again.
    const int asciiWidth = GetColumnWidth(columns_ - 1);
    // Only whole rows count: a height of 435 less a header of 20 holds 20 rows of 20, and the last
    // 15 pixels stay empty.
    SetGridSize((size.y - corner_.height) / defaultHeight_, columns_);
    SetColumnWidth(columns_ - 1, asciiWidth);
    // SetGridSize laid the grid out with the default width; virtualWidth_ needs the restored one.
    LayoutCells();
    Redraw();
    event.Skip();
    // The cells are empty now; the event gives the new grid size to whoever fills them.
    auto* resized = new wxDumpEvent(wxEVT_DUMP_SIZE, GetId());
    resized->gridColumns = columns_;
    resized->gridRows = rows_;
    SendToFrame(resized);
}

} // namespace qvx::app::dataview
