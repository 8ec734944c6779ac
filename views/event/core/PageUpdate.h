#pragma once

namespace qvx::app::eventview {

// What a grown record changes on a page of the list that was drawn before
// with the same cursor, selection, columns and size: the rows of a record
// never change once they are there, so the rows that stay on the page are
// moved up by `shift` rows, and only the page rows from `firstRow` down (the
// new rows, and those scrolled in at the foot) are drawn anew. With `whole`
// the page is drawn anew (it scrolled by a page or more, or the record
// shrank); with firstRow == pageRows and shift 0 nothing on it changed.
struct PageUpdate {
    bool whole = false;
    int shift = 0;
    int firstRow = 0;
};

// The page was drawn with its top row at `drawnTop` over `drawnCount` rows and
// shows `pageRows` rows (the one cut off at its foot included); now its top
// row is `top` over `count` rows.
PageUpdate PlanPageUpdate(int drawnTop, int drawnCount, int top, int count, int pageRows);

} // namespace qvx::app::eventview
