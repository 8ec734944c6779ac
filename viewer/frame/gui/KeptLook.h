#pragma once
// A window that keeps the toolkit's look of itself (its default font and
// colours) once it is on the screen, and takes it anew when the theme changes.
// A window without a font or colours of its own asks the theme for them
// whenever they are read, and every paint reads them: the drawing context of a
// paint takes them, for a frame too; GTK builds a style context for each ask.

#include <wx/event.h>
#include <wx/window.h>

#include <optional>

namespace qvx::app {

template <class Window>
class KeptLook : public Window {
public:
    using Window::Window;

    wxVisualAttributes GetDefaultAttributes() const override
    {
        if (kept_)
            return *kept_;
        ++themeAsks_;
        wxVisualAttributes look = Window::GetDefaultAttributes();
        // Before it is shown the theme may not have given the window its style yet.
        if (this->IsShownOnScreen())
            kept_ = look;
        return look;
    }

    // How often the look was asked of the theme.
    unsigned GetThemeAsks() const { return themeAsks_; }

private:
    bool WatchTheme()
    {
        this->Bind(wxEVT_SYS_COLOUR_CHANGED, [this](wxSysColourChangedEvent& event) {
            kept_.reset();
            this->Refresh();
            event.Skip();
        });
        return true;
    }

    mutable std::optional<wxVisualAttributes> kept_;
    mutable unsigned themeAsks_ = 0;
    // Bound by every constructor, the inherited ones too.
    bool watchesTheme_ = WatchTheme();
};

} // namespace qvx::app
