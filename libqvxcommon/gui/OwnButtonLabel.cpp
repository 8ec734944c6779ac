#include "libqvxcommon/gui/OwnButtonLabel.h"

#include <wx/button.h>
#include <wx/intl.h>
#include <wx/stockitem.h>

#ifdef __WXGTK__
#include <gtk/gtk.h>
#endif

namespace qvx::app {

namespace {

// "&Hilfe" as GTK writes a mnemonic: "_Hilfe"; "&&" is a plain '&', '_' is doubled.
wxString GtkMnemonics(const wxString& label)
{
    wxString text;
    for (auto it = label.begin(); it != label.end(); ++it) {
        const wxUniChar c = *it;
        if (c == '_') {
            text += "__";
        } else if (c == '&') {
            auto next = it + 1;
            if (next != label.end() && *next == '&') {
                text += '&';
                it = next;
            } else {
                text += '_';
            }
        } else {
            text += c;
        }
    }
    return text;
}

// Our word for a standard button made without a label. Not the toolkit's own
// "&Yes" and so on: a catalogue entry for those would make every button with
// that label a stock button again.
wxString OwnWordFor(int id)
{
    switch (id) {
        case wxID_YES: return _("Yes");
        case wxID_NO: return _("No");
        case wxID_CANCEL: return _("Cancel");
        case wxID_OK: return _("OK");
        default: return {};
    }
}

} // namespace

void ShowOwnLabels(wxWindow* window)
{
    if (window == nullptr)
        return;
    for (wxWindow* child : window->GetChildren()) {
        if (auto* button = dynamic_cast<wxButton*>(child)) {
            const wxString word = OwnWordFor(button->GetId());
            if (!word.empty() && button->GetLabel() == wxGetStockLabel(button->GetId()))
                button->SetLabel(word);
            ShowOwnLabel(button);
        } else if (!child->IsTopLevel()) {
            ShowOwnLabels(child);
        }
    }
}

void ShowOwnLabel(wxButton* button)
{
#ifdef __WXGTK__
    if (button == nullptr || button->GetHandle() == nullptr || !GTK_IS_BUTTON(button->GetHandle()))
        return;
    GtkButton* native = GTK_BUTTON(button->GetHandle());
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    if (!gtk_button_get_use_stock(native))
        return;
    gtk_button_set_use_stock(native, FALSE);
    G_GNUC_END_IGNORE_DEPRECATIONS
    gtk_button_set_use_underline(native, TRUE);
    gtk_button_set_label(native, GtkMnemonics(button->GetLabel()).utf8_str());
    button->InvalidateBestSize();
#else
    (void)button;
#endif
}

} // namespace qvx::app
