/*
 * Runs the data transfer of each page in a book, in either direction, and keeps the selected page
 * in a RememberedPage between uses.
 */
#include "server/settings/gui/SettingsBook.h"

#include <wx/bookctrl.h>

namespace qvx::app::settings {

bool TransferPagesToWindow(wxBookCtrlBase& book, const RememberedPage& page)
{
    for (size_t i = 0; i < book.GetPageCount(); ++i)
        book.GetPage(i)->TransferDataToWindow();
    const int index = page.Index();
    // An index beyond this book's pages leaves the selection alone; ChangeSelection switches
    // without sending page-change events.
    if (index >= 0 && static_cast<size_t>(index) < book.GetPageCount())
        book.ChangeSelection(static_cast<size_t>(index));
    return true;
}

bool TransferPagesFromWindow(wxBookCtrlBase& book, RememberedPage& page)
{
    for (size_t i = 0; i < book.GetPageCount(); ++i)
        book.GetPage(i)->TransferDataFromWindow();
    const int selected = book.GetSelection();
    if (selected != wxNOT_FOUND)
        page.Remember(selected);
    return true;
}

} // namespace qvx::app::settings
