#pragma once
// kvwRadioButton: a check button in a group (kvwRadioButtonBox) in which one
// button is down. Clicking the checked one does nothing; clicking another
// releases the rest of the group and sends the clicked button's command.
//
// kvwRadioButtonBox: the hidden owner of a group. It keeps the list of its
// buttons (in the order they registered) without owning them.

#include "libqvxcommon/gui/kvwCheckButton.h"

#include <vector>

class kvwRadioButtonBox;

class kvwRadioButton : public kvwCheckButton {
public:
    kvwRadioButton() = default;
    kvwRadioButton(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                   const wxSize& size = wxDefaultSize, const char* const* normal = nullptr,
                   const char* const* hover = nullptr, const char* const* pressed = nullptr,
                   const char* const* disabled = nullptr, kvwRadioButtonBox* box = nullptr);
    ~kvwRadioButton() override;

    kvwRadioButtonBox* GetBox() const { return box_; }

protected:
    void OnMouse(wxMouseEvent& event) override;

private:
    friend class kvwRadioButtonBox;
    kvwRadioButtonBox* box_ = nullptr;
};

class kvwRadioButtonBox : public wxWindow {
public:
    kvwRadioButtonBox(wxWindow* parent, wxWindowID id);
    ~kvwRadioButtonBox() override;

    // Releases all and presses the button with `id`; no command is sent.
    // Nothing changes when none of the buttons has that identifier.
    void Select(int id);
    void ReleaseAll();
    void ReleaseAllExcept(int id);

    const std::vector<kvwRadioButton*>& GetButtons() const { return buttons_; }

private:
    friend class kvwRadioButton;
    void Register(kvwRadioButton* button);
    void Unregister(kvwRadioButton* button);

    std::vector<kvwRadioButton*> buttons_;
};
