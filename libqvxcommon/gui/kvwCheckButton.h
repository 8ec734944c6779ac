#pragma once
// kvwCheckButton: a kvwButton that stays down after a click until it is
// clicked again. Its command carries the new check state (0 or 1) in GetInt().

#include "libqvxcommon/gui/kvwButton.h"

class kvwCheckButton : public kvwButton {
public:
    kvwCheckButton() = default;
    kvwCheckButton(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                   const wxSize& size = wxDefaultSize, const char* const* normal = nullptr,
                   const char* const* hover = nullptr, const char* const* pressed = nullptr,
                   const char* const* disabled = nullptr)
        : kvwButton(parent, id, pos, size, normal, hover, pressed, disabled)
    {
    }

    bool Press() override;
    bool Release() override;
    bool IsChecked() const { return checked_; }

protected:
    void OnMouse(wxMouseEvent& event) override;

    bool checked_ = false;
};
