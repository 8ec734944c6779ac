/*
 * Turns a button GTK draws from its stock items into one showing the label wxWidgets holds,
 * rewritten in GTK's mnemonic syntax; under other toolkits it does nothing.
 */
#include "viewer/frame/gui/OwnButtonLabel.h"

#include <wx/button.h>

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
                // Steps over the second '&', which would otherwise be read as a mnemonic: "A &&
                // &B_1" becomes "A & _B__1".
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

} // namespace

void ShowOwnLabel(wxButton* button)
{
#ifdef __WXGTK__
    if (button == nullptr || button->GetHandle() == nullptr || !GTK_IS_BUTTON(button->GetHandle()))
        return;
    GtkButton* native = GTK_BUTTON(button->GetHandle());
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    if (!gtk_button_get_use_stock(native))
        return;
    // Must precede the new label: while this is on, GTK looks the label up as a stock id.
    gtk_button_set_use_stock(native, FALSE);
    G_GNUC_END_IGNORE_DEPRECATIONS
    gtk_button_set_use_underline(native, TRUE);
    gtk_button_set_label(native, GtkMnemonics(button->GetLabel()).utf8_str());
    // A cached best size may still fit the old text, so the next layout has to measure again.
    button->InvalidateBestSize();
#else
    (void)button;
#endif
}

} // namespace qvx::app
