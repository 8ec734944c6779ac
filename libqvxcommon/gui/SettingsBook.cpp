/*
 * Moves data between the pages of a settings book and their controls, remembers the selected page,
 * and steers the keyboard focus. On opening, the pages are filled before the remembered one is
 * selected; on closing, they are stored before the selection is noted. Page changes lead through a
 * deferred call to FocusShownPage, which searches the page for a control.
 */
#include "libqvxcommon/gui/SettingsBook.h"

#include "libqvxcommon/gui/OwnButtonLabel.h"

#include <wx/bookctrl.h>
#include <wx/button.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/toolbook.h>

namespace qvx::app::settings {

bool TransferPagesToWindow(wxBookCtrlBase& book, const RememberedPage& page)
{
    for (size_t i = 0; i < book.GetPageCount(); ++i)
        book.GetPage(i)->TransferDataToWindow();
    // The remembered index may come from a book with more pages, so it is checked against this
    // one.
    const int index = page.Index();
    if (index >= 0 && static_cast<size_t>(index) < book.GetPageCount())
        book.ChangeSelection(static_cast<size_t>(index));
    return true;
}

bool TransferPagesFromWindow(wxBookCtrlBase& book, RememberedPage& page)
{
    for (size_t i = 0; i < book.GetPageCount(); ++i)
        book.GetPage(i)->TransferDataFromWindow();
    const int selected = book.GetSelection();
    // With no page selected, the earlier remembered index stays.
    if (selected != wxNOT_FOUND)
        page.Remember(selected);
    return true;
}

namespace {

// The first window under `parent`, in tab order, that the user could reach
// with Tab; null without one. A panel's children count, not the panel.
wxWindow* FirstFocusable(wxWindow* parent)
{
    for (wxWindow* child : parent->GetChildren()) {
        // A hidden or disabled window rules out everything inside it, so its children are not
        // searched.
        if (!child->IsShown() || !child->IsEnabled() || child->IsTopLevel())
            continue;
        if (!child->GetChildren().empty()) {
            if (wxWindow* inner = FirstFocusable(child))
                return inner;
        } else if (child->AcceptsFocusFromKeyboard()) {
            return child;
        }
    }
    return nullptr;
}

} // namespace

void FocusShownPage(wxBookCtrlBase& book, wxWindow& fallback)
{
    wxWindow* page = book.GetCurrentPage();
    // A disabled page counts as having no control, because its children cannot take the focus
    // either.
    wxWindow* control = page != nullptr && page->IsEnabled() ? FirstFocusable(page) : nullptr;
    (control != nullptr ? control : &fallback)->SetFocus();
}

void KeepFocusOnPages(wxToolbook& book, wxWindow& fallback)
{
    // After the book has shown the page: the change event comes before that.
    book.Bind(wxEVT_TOOLBOOK_PAGE_CHANGED, [&book, &fallback](wxBookCtrlEvent& event) {
        event.Skip();
        if (event.GetEventObject() != &book)
            return; // a book inside a page
        // The lambdas hold references, so the fallback window must live as long as the book can
        // deliver these events.
        book.CallAfter([&book, &fallback] { FocusShownPage(book, fallback); });
    });
}

wxSizer* CreateHelpCloseRow(wxWindow* dialog, int helpId, int closeId)
{
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    auto* help = new wxButton(dialog, helpId, _("&Help"));
    ShowOwnLabel(help);
    row->Add(help);
    row->AddStretchSpacer();
    auto* close = new wxButton(dialog, closeId, _("&Close"));
    ShowOwnLabel(close);
    close->SetDefault();
    row->Add(close);
    return row;
}

} // namespace qvx::app::settings
