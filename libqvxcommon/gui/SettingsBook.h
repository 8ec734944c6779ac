#pragma once
// The transfer step that every settings dialog of the tool chain runs over its
// page book (the server's, the switch editor's, the script editor's): each
// page transfers in book order, and the dialog opens on the page that was
// selected when it was last closed with Close. Each dialog class of a program
// keeps one RememberedPage of its own (a static), so two dialogs never share
// an index. CreateHelpCloseRow is the row of buttons under the book.
//
//   bool MyDialog::TransferDataToWindow() { return TransferPagesToWindow(*book_, rememberedPage_); }
//   bool MyDialog::TransferDataFromWindow() { return TransferPagesFromWindow(*book_, rememberedPage_); }

#include <wx/defs.h>

class wxBookCtrlBase;
class wxSizer;
class wxToolbook;
class wxWindow;

namespace qvx::app::settings {

// The page a dialog opens on: 0 until a Close remembers another; tests reset it.
class RememberedPage {
public:
    int Index() const { return index_; }
    void Remember(int index) { index_ = index < 0 ? 0 : index; }
    void Reset() { index_ = 0; }

private:
    int index_ = 0;
};

// Every page fills its controls, in book order; then the remembered page is
// selected without a page-change event (an index the book does not have keeps
// the current page). Returns true.
bool TransferPagesToWindow(wxBookCtrlBase& book, const RememberedPage& page);

// Every page stores its controls, in book order; then the selected page is
// remembered for the next opening. Returns true.
bool TransferPagesFromWindow(wxBookCtrlBase& book, RememberedPage& page);

// Keeps the keyboard focus in the dialog when a page is picked on the book's
// page bar. GTK's tools take no focus, and hiding the page that held it leaves
// the dialog with none, so keys (Escape) reach no window of ours. After every
// page change the focus goes to the first control of the page shown that takes
// it, or to `fallback` (the dialog's Close) when that page has none.
void KeepFocusOnPages(wxToolbook& book, wxWindow& fallback);
// The same move, once (for the page the dialog opens on).
void FocusShownPage(wxBookCtrlBase& book, wxWindow& fallback);

// The row of buttons under the book: "&Help" (helpId) on the left, the
// default button "&Close" (closeId) on the right.
wxSizer* CreateHelpCloseRow(wxWindow* dialog, int helpId, int closeId = wxID_OK);

} // namespace qvx::app::settings
