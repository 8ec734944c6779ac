#include "libqvxcommon/gui/SettingsBook.h"

#include "libqvxcommon/gui/OwnButtonLabel.h"

#include <wx/bookctrl.h>
#include <wx/button.h>
#include <wx/intl.h>
#include <wx/sizer.h>

namespace qvx::app::settings {

bool TransferPagesToWindow(wxBookCtrlBase& book, const RememberedPage& page)
{
    for (size_t i = 0; i < book.GetPageCount(); ++i)
        book.GetPage(i)->TransferDataToWindow();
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
    if (selected != wxNOT_FOUND)
        page.Remember(selected);
    return true;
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
