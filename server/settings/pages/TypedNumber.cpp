#include "server/settings/pages/TypedNumber.h"

#include <wx/spinctrl.h>

#include <gtk/gtk.h>

namespace qvx::app::settings {

TypedNumber::TypedNumber(wxSpinCtrl* field) : field_(field)
{
    // Ahead of the spin button's own focus-out handler, which clamps the text.
    GtkWidget* widget = GTK_WIDGET(field_->GetHandle());
    focusOut_ = g_signal_connect(widget, "focus-out-event", G_CALLBACK(&TypedNumber::OnFocusOut), this);
    focusIn_ = g_signal_connect(widget, "focus-in-event", G_CALLBACK(&TypedNumber::OnFocusIn), this);
    // Behind it: what the field shows once the toolkit took the text.
    afterFocusOut_ = g_signal_connect_after(widget, "focus-out-event", G_CALLBACK(&TypedNumber::AfterFocusOut), this);
}

TypedNumber::~TypedNumber()
{
    if (GtkWidget* widget = GTK_WIDGET(field_->GetHandle())) {
        g_signal_handler_disconnect(widget, focusOut_);
        g_signal_handler_disconnect(widget, focusIn_);
        g_signal_handler_disconnect(widget, afterFocusOut_);
    }
}

int TypedNumber::OnFocusOut(void*, void*, void* self)
{
    auto* typed = static_cast<TypedNumber*>(self);
    typed->typed_ = typed->field_->GetTextValue();
    typed->kept_ = true;
    return FALSE; // the toolkit goes on with its own handling
}

int TypedNumber::AfterFocusOut(void*, void*, void* self)
{
    auto* typed = static_cast<TypedNumber*>(self);
    typed->shownAfter_ = typed->field_->GetTextValue();
    return FALSE;
}

int TypedNumber::OnFocusIn(void*, void*, void* self)
{
    // Back in the field, what it shows is what counts again.
    static_cast<TypedNumber*>(self)->kept_ = false;
    return FALSE;
}

wxString TypedNumber::Text() const
{
    const wxString shown = field_->GetTextValue();
    return kept_ && shown == shownAfter_ ? typed_ : shown;
}

void TypedNumber::Reset()
{
    kept_ = false;
    typed_.clear();
    shownAfter_.clear();
}

void TypedNumber::ShowTyped()
{
    // As text: the field's own setter would take a number into its range.
    if (kept_)
        gtk_entry_set_text(GTK_ENTRY(field_->GetHandle()), typed_.utf8_str());
}

} // namespace qvx::app::settings
