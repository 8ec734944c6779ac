#pragma once
// kvwSeparator: a vertical groove between groups of tool bar buttons.

#include "libqvxcommon/gui/kvwButton.h"

class kvwSeparator : public kvwButton {
public:
    kvwSeparator() = default;
    kvwSeparator(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                 const wxSize& size = wxDefaultSize)
        : kvwButton(parent, id, pos, size)
    {
    }

protected:
    void OnEraseBackground(wxEraseEvent& event) override;
    void Render() override;
};
