/*
 * Keeps the scroll position, cursor and selection of a row list in step with clicks, wheel turns,
 * keys and menu commands. Input methods move the cursor through SetCursor, take a new top row from
 * ScrollPosFor, adjust the selection and return what the window has to do. The two remembered rows
 * live outside the objects, so all lists share them. Item count and page height must be set first,
 * since moves are measured against them.
 */
#include "views/event/core/ReportListModel.h"

#include <algorithm>

namespace qvx::app::eventview {

namespace {

int keyboardAnchor = 0;
int menuAnchor = 0;

} // namespace

// Keeps the direction: rows 3 to 9 with count 5 become 3 to 4, as anchor 3 with length 1, or,
// selected upwards, as anchor 4 with length -1.
void RowSelection::KeepBelow(int count)
{
    if (IsEmpty())
        return;
    if (First() >= count) {
        Clear();
        return;
    }
    if (Last() >= count) {
        if (length_ < 0) {
            // Taken before the anchor moves, because First() is worked out from it.
            const int first = First();
            anchor_ = count - 1;
            length_ = first - anchor_;
        } else {
            length_ = count - 1 - anchor_;
        }
    }
}

void ReportListModel::ForgetRememberedRows()
{
    keyboardAnchor = 0;
    menuAnchor = 0;
}

int ReportListModel::LastVisibleRow() const
{
    const long long end = static_cast<long long>(topRow_) + Page();
    return end <= 0 ? 0 : static_cast<int>(end - 1);
}

void ReportListModel::SetItemCount(int count)
{
    count = std::max(count, 0);
    if (count < itemCount_) {
        const int last = std::max(count - 1, 0);
        topRow_ = std::min(topRow_, last);
        cursor_ = std::min(cursor_, last);
        selection_.KeepBelow(count);
    }
    itemCount_ = count;
}

void ReportListModel::Reset()
{
    topRow_ = 0;
    cursor_ = 0;
    selection_.Clear();
}

void ReportListModel::SetCursor(int row)
{
    // A row outside is ignored, not cut to the edge: from row 95 of 100, a step of 9 leaves the
    // cursor at 95.
    if (row >= 0 && row < itemCount_)
        cursor_ = row;
}

void ReportListModel::SetTopRow(int row)
{
    if (row >= 0 && row < itemCount_)
        topRow_ = row;
}

int ReportListModel::ScrollPosFor(int row, int mode) const
{
    if (row < 0 || row >= itemCount_)
        return 0;
    switch (mode) {
        case 0: return row;
        case 1: return std::max(row - Page() / 2, 0);
        // Row 50 on a page of 10 gives 41, so rows 41 to 50 show; row 9 gives 0.
        case 2: return row - Page() >= 0 ? row - Page() + 1 : 0;
        default: return row;
    }
}

bool ReportListModel::GoToRow(int row)
{
    if (row < 0 || row >= itemCount_)
        return false;
    topRow_ = ScrollPosFor(row, 1);
    cursor_ = row;
    return true;
}

bool ReportListModel::SetRowsPerPage(int rows)
{
    rows = rows > 0 ? rows : 0;
    const bool changed = rows != rowsPerPage_;
    rowsPerPage_ = rows;
    // An unchanged height stops here, so a repeated size report does not undo the user's
    // scrolling. With 100 rows, going from 1 to 20 rows per page moves the top row from 99 to 80.
    if (!changed || !followLastRow_ || itemCount_ == 0)
        return false;
    const int before = topRow_;
    ShowLastRow();
    return topRow_ != before;
}

bool ReportListModel::ShowLastRow()
{
    if (itemCount_ == 0)
        return false;
    topRow_ = ScrollPosFor(itemCount_ - 1, 2);
    return true;
}

void ReportListModel::MoveDown(int n)
{
    SetCursor(cursor_ + n);
    if (cursor_ > LastVisibleRow())
        topRow_ = ScrollPosFor(cursor_, 2);
}

void ReportListModel::MoveUp(int n)
{
    SetCursor(cursor_ - n);
    if (cursor_ < topRow_)
        topRow_ = ScrollPosFor(cursor_, 0);
}

bool ReportListModel::SelectAll()
{
    if (itemCount_ == 0)
        return false;
    // Extend sets the anchor only on an empty selection, so an old anchor would otherwise stay.
    selection_.Clear();
    selection_.Extend(0);
    selection_.Extend(itemCount_ - 1);
    return true;
}

ListReaction ReportListModel::LeftDown(int row, bool shift)
{
    SetCursor(row);
    if (!shift)
        selection_.Clear();
    selection_.Extend(cursor_);
    return ListReaction{.redraw = true, .scrollBar = false, .cursorMoved = true};
}

ListReaction ReportListModel::Wheel(int rotation, int delta)
{
    if (delta <= 0)
        return {};
    // With delta 120, three steps of 40 move one row on the third. Division rounds towards zero,
    // so the rest keeps its sign and both directions behave alike.
    wheelRest_ += rotation;
    const int rows = wheelRest_ / delta;
    wheelRest_ -= rows * delta;
    if (rows == 0)
        return {};
    SetTopRow(topRow_ - rows);
    return ListReaction{.redraw = true, .scrollBar = true, .cursorMoved = false};
}

ListReaction ReportListModel::Key(ListKey key, bool ctrl, bool shift)
{
    // A key the list does not know leaves everything as it is.
    if (key == ListKey::Other)
        return {};
    // Runs before the move, so that Shift anchors an empty selection at the old row; the Extend at
    // the end then reaches the new one. Shift+Down on row 5 selects 5 to 6. With Ctrl the cursor
    // moves and the selection stays.
    if (key != ListKey::Space && !ctrl) {
        if (shift)
            selection_.Extend(cursor_);
        else
            selection_.Clear();
    }
    // One row of the old page stays in view: a page of 10 steps by 9.
    const int pageStep = std::max(Page() - 1, 1);
    switch (key) {
        case ListKey::Up: MoveUp(1); break;
        case ListKey::Down: MoveDown(1); break;
        case ListKey::PageUp: MoveUp(pageStep); break;
        case ListKey::PageDown: MoveDown(pageStep); break;
        case ListKey::Home:
            SetCursor(0);
            topRow_ = ScrollPosFor(cursor_, 0);
            break;
        case ListKey::End:
            SetCursor(itemCount_ - 1);
            topRow_ = ScrollPosFor(cursor_, 2);
            break;
        case ListKey::Space:
            if (ctrl) {
                selection_.Clear();
                keyboardAnchor = cursor_;
            }
            if (shift) {
                selection_.SetAnchor(keyboardAnchor);
                selection_.SetEnd(cursor_);
            }
            break;
        case ListKey::Other: break;
    }
    if (!ctrl)
        selection_.Extend(cursor_);
    return ListReaction{.redraw = true, .scrollBar = true, .cursorMoved = true};
}

ListReaction ReportListModel::MenuCommand(ListMenuCommand command)
{
    switch (command) {
        case ListMenuCommand::StartSelection:
            selection_.Clear();
            menuAnchor = cursor_;
            break;
        case ListMenuCommand::EndSelection:
            // The anchor goes first, because SetEnd measures the length from it.
            selection_.SetAnchor(menuAnchor);
            selection_.SetEnd(cursor_);
            break;
        case ListMenuCommand::ClearRegion: selection_.Clear(); break;
    }
    return ListReaction{.redraw = true, .scrollBar = false, .cursorMoved = false};
}

} // namespace qvx::app::eventview
