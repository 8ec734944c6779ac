#pragma once
// A window that keeps the toolkit's look of itself (its default font and colours)
// once it is on the screen. A window without a font or colours of its own asks the
// theme for them whenever they are read, and every paint reads them: the drawing
// context of a paint takes them, for the frame itself too.

#include <wx/window.h>

#include <optional>

namespace qvx::protocol {

template <class Window>
class KeptLook : public Window {
public:
    using Window::Window;

    wxVisualAttributes GetDefaultAttributes() const override
    {
        if (kept_)
            return *kept_;
        // Before it is shown the theme may not have given the window its style yet.
        if (!this->IsShownOnScreen())
            return Window::GetDefaultAttributes();
        kept_ = Window::GetDefaultAttributes();
        return *kept_;
    }

private:
    mutable std::optional<wxVisualAttributes> kept_;
};

} // namespace qvx::protocol
