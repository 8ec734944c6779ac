#pragma once

#include "viewer/frame/gui/wxProgressStatusBar.h"

#include <optional>

namespace qvx::app::dataview {

// The data view's status bar. A changed text is painted with the window's next
// paint, together with the dump that shows the same change (the toolkit's bar
// paints itself at once on every text), and a paint draws only the fields it
// shows.
class DumpStatusBar : public wxProgressStatusBar {
public:
    DumpStatusBar(wxWindow* parent, wxWindowID id, long style, int gaugeWidth);

    // The toolkit's look of the bar: every paint asks for its font and
    // colours, and each ask goes through the theme's style machinery. Kept
    // once the bar stands on the screen, taken again when the theme changes.
    wxVisualAttributes GetDefaultAttributes() const override;
    // How often the look was asked of the theme.
    unsigned GetThemeAsks() const { return themeAsks_; }

protected:
    void DoUpdateStatusText(int number) override;
    void DrawField(wxDC& dc, int i, int textHeight) override;

private:
    void OnSystemColours(wxSysColourChangedEvent& event);

    mutable std::optional<wxVisualAttributes> attributes_;
    mutable unsigned themeAsks_ = 0;
};

} // namespace qvx::app::dataview
