#pragma once
// What the views' tests watch of a window's paints: how often a window asks
// the theme for its look, and which text a status bar's paints show.

#include <wx/statusbr.h>
#include <wx/string.h>
#include <wx/window.h>

#include <initializer_list>

namespace qvx::guitest {

// A window that counts how often it asks the theme for its default look (GTK
// builds a style context for each question), through its default attributes.
template <typename Window>
class AskingTheme : public Window {
public:
    using Window::Window;
    wxVisualAttributes GetDefaultAttributes() const override
    {
        ++asked;
        return Window::GetDefaultAttributes();
    }
    mutable int asked = 0;
};

// A control that counts the same through the style it takes its look from.
template <typename Control>
class AskingThemeStyle : public Control {
public:
    using Control::Control;
    bool UseGTKStyleBase() const override
    {
        ++asked;
        return Control::UseGTKStyleBase();
    }
    mutable int asked = 0;
};

// Counts the paints of a status bar and the text of `field` each showed.
class StatusBarPaints {
public:
    explicit StatusBarPaints(wxStatusBar* bar, int field = 0);

    int Count() const { return count_; }
    const wxString& LastPainted() const { return painted_; }
    // Sets each of `texts` into the field, expecting none painted at once (the
    // toolkit's bar paints itself on every text), then settles the windows and
    // expects the last one painted with the next paint.
    void ExpectEachPaintedWithTheNextPaint(std::initializer_list<const char*> texts);

private:
    wxStatusBar* bar_;
    int field_;
    int count_ = 0;
    wxString painted_;
};

} // namespace qvx::guitest
