#pragma once

#include <wx/string.h>

class wxSpinCtrl;

namespace qvx::app::settings {

// What the user typed into a spin field. When the field loses the focus the
// toolkit replaces a text it cannot take with the nearest value it can ("abc"
// becomes the lowest, a rate too high the highest); this keeps the typed text
// from just before, so the page can refuse it instead of storing a value
// nobody typed. The typed text counts only while the field still shows what
// the toolkit made of it: a value put into the field since (a pick from a
// menu, the mouse wheel, the page itself) is what it shows, and that counts.
class TypedNumber {
public:
    explicit TypedNumber(wxSpinCtrl* field);
    ~TypedNumber();
    TypedNumber(const TypedNumber&) = delete;
    TypedNumber& operator=(const TypedNumber&) = delete;

    wxSpinCtrl* Field() const { return field_; }
    // The text typed before the field last lost the focus, or the field's
    // text when it has the focus again or was filled since.
    wxString Text() const;
    // The field was filled by the page: its text is the one that counts.
    void Reset();
    // Puts the typed text back into the field (to show what was refused).
    void ShowTyped();

private:
    static int OnFocusOut(void* widget, void* event, void* self);
    static int OnFocusIn(void* widget, void* event, void* self);
    static int AfterFocusOut(void* widget, void* event, void* self);

    wxSpinCtrl* field_;
    wxString typed_;
    wxString shownAfter_; // the field's text once the toolkit took the typed one
    bool kept_ = false;
    unsigned long focusOut_ = 0;
    unsigned long focusIn_ = 0;
    unsigned long afterFocusOut_ = 0;
};

} // namespace qvx::app::settings
