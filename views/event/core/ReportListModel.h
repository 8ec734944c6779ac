#pragma once

namespace qvx::app::eventview {

// The selected rows: from the anchor to anchor + length, either way round.
class RowSelection {
public:
    bool IsEmpty() const { return anchor_ < 0; }
    int Anchor() const { return anchor_; }
    int Length() const { return length_; }
    int End() const { return anchor_ + length_; }
    int First() const { return length_ < 0 ? anchor_ + length_ : anchor_; }
    int Last() const { return length_ < 0 ? anchor_ : anchor_ + length_; }

    void Clear()
    {
        anchor_ = -1;
        length_ = 0;
    }
    // Without an anchor the row becomes it; otherwise the selection runs to the row.
    void Extend(int row)
    {
        if (anchor_ < 0)
            anchor_ = row;
        else
            length_ = row - anchor_;
    }
    void SetAnchor(int row) { anchor_ = row; }
    void SetEnd(int row) { length_ = anchor_ >= 0 ? row - anchor_ : 0; }
    bool Contains(int row) const { return anchor_ >= 0 && First() <= row && row <= Last(); }
    // The rows below `count` only; nothing when none is left.
    void KeepBelow(int count);

private:
    int anchor_ = -1;
    int length_ = 0;
};

// What the list window does after an input: redraw, set its vertical scroll
// bar (always to the top row), and tell its frame that the cursor moved.
struct ListReaction {
    bool redraw = false;
    bool scrollBar = false;
    bool cursorMoved = false;
};

// The navigation keys of the list; every other key is left alone.
enum class ListKey { Up, Down, PageUp, PageDown, Home, End, Space, Other };

// The context menu's own commands (the others go to the frame as events).
enum class ListMenuCommand { StartSelection, EndSelection, ClearRegion };

// The row logic of the event list without a window: item count, top row,
// cursor, rows per page and the selection, and what clicks, the wheel, keys
// and the context menu do to them. Rows are 0 .. item count - 1; the top row
// and the cursor never leave them (0 on an empty list), however the count
// changes.
class ReportListModel {
public:
    int ItemCount() const { return itemCount_; }
    int TopRow() const { return topRow_; }
    int Cursor() const { return cursor_; }
    int RowsPerPage() const { return rowsPerPage_; }
    const RowSelection& Selection() const { return selection_; }
    // top + rows per page - 1, or 0 when that page ends before row 0.
    int LastVisibleRow() const;

    // A shrinking count (a new recording, a cleared record) takes the top row,
    // the cursor and the selection back inside the rows that are left.
    void SetItemCount(int count);
    // From the window: client height / row height. While the list follows its
    // last row, a new page height puts that row at the bottom again (the first
    // page of a window is often one row high); true when the top row moved.
    bool SetRowsPerPage(int rows);
    // Auto mode: the newest row stays the last of a full page.
    void SetFollowLastRow(bool follow) { followLastRow_ = follow; }
    bool FollowsLastRow() const { return followLastRow_; }
    // A new record: the top row and the cursor at row 0, no selection.
    void Reset();

    // Rows outside 0 .. count - 1 are ignored.
    void SetCursor(int row);
    void SetTopRow(int row);
    // Mode 0: the row at the top; 1: centred; 2: at the bottom; 0 for a row outside.
    int ScrollPosFor(int row, int mode) const;
    // The row centred and the cursor on it; false for a row outside.
    bool GoToRow(int row);
    // The last row at the bottom of the page; the cursor stays. False when empty.
    bool ShowLastRow();
    void MoveDown(int n);
    void MoveUp(int n);

    bool SelectAll();
    void ClearSelection() { selection_.Clear(); }

    // Input. `row` is the row under the mouse: TopRow() + y / row height.
    ListReaction LeftDown(int row, bool shift);
    // Rotation and delta as the toolkit reports them; small smooth-scroll
    // steps add up until they make a row.
    ListReaction Wheel(int rotation, int delta);
    ListReaction Key(ListKey key, bool ctrl, bool shift);
    // The cursor goes to the row under the mouse before the menu opens.
    void RightDown(int row) { SetCursor(row); }
    ListReaction MenuCommand(ListMenuCommand command);

    // The rows remembered by Ctrl+Space and "Start selection", shared by every
    // list of the process (0 at start).
    static void ForgetRememberedRows();

private:
    // Moves count a page as at least one row, also in a list too low for one.
    int Page() const { return rowsPerPage_ > 0 ? rowsPerPage_ : 1; }

    int itemCount_ = 0;
    int topRow_ = 0;
    int cursor_ = 0;
    int rowsPerPage_ = 0;
    int wheelRest_ = 0;
    bool followLastRow_ = false;
    RowSelection selection_;
};

} // namespace qvx::app::eventview
