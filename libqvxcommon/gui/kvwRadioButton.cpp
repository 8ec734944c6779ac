/*
 * Keeps a group of buttons exclusive through links in both directions: each button points at its
 * box, and the box lists its buttons. A click checks the button, has the box release the others
 * and then sends the command. Whichever side is destroyed first cuts the link, so neither is left
 * pointing at the other.
 */
#include "libqvxcommon/gui/kvwRadioButton.h"

#include <algorithm>

kvwRadioButton::kvwRadioButton(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                               const char* const* normal, const char* const* hover, const char* const* pressed,
                               const char* const* disabled, kvwRadioButtonBox* box)
    : kvwCheckButton(parent, id, pos, size, normal, hover, pressed, disabled)
{
    if (box)
        box->Register(this);
}

kvwRadioButton::~kvwRadioButton()
{
    // Buttons and their box are siblings and may be destroyed in any order.
    if (box_)
        box_->Unregister(this);
}

void kvwRadioButton::OnMouse(wxMouseEvent& event)
{
    // A checked button ignores the mouse altogether, so a click cannot let it up; another button
    // or the program has to.
    if (!active_ || checked_)
        return;
    if (IsPress(event)) {
        TrackPress(event);
        state_ = kDown;
        Redraw();
    } else if (event.ButtonUp()) {
        if (FinishPress(event)) {
            // The group is settled and drawn before the command goes out, so a handler that asks
            // the buttons sees the new choice.
            checked_ = true;
            if (box_)
                box_->ReleaseAllExcept(GetId());
            state_ = kDown;
            Redraw();
            wxCommandEvent command = MakeCommand();
            SendCommand(command);
        } else if (state_ == kDown) {
            state_ = IsInside(event.GetPosition()) ? kHover : kNormal;
            Redraw();
        }
    } else if (event.Entering()) {
        state_ = kHover;
        Redraw();
    } else if (event.Leaving()) {
        if (state_ == kHover || state_ == kDown) {
            state_ = kNormal;
            Redraw();
        }
    }
}

kvwRadioButtonBox::kvwRadioButtonBox(wxWindow* parent, wxWindowID id)
{
    Hide(); // created hidden: the box only groups its buttons
    wxWindow::Create(parent, id, wxDefaultPosition, wxSize(1, 1), 0, "panel");
}

kvwRadioButtonBox::~kvwRadioButtonBox()
{
    // A button that outlives the box must find null here, or its destructor would call Unregister
    // on a destroyed box.
    for (kvwRadioButton* button : buttons_)
        button->box_ = nullptr;
}

void kvwRadioButtonBox::Register(kvwRadioButton* button)
{
    button->box_ = this;
    buttons_.push_back(button);
}

void kvwRadioButtonBox::Unregister(kvwRadioButton* button)
{
    buttons_.erase(std::remove(buttons_.begin(), buttons_.end(), button), buttons_.end());
}

void kvwRadioButtonBox::Select(int id)
{
    auto found =
        std::find_if(buttons_.begin(), buttons_.end(), [id](const kvwRadioButton* b) { return b->GetId() == id; });
    if (found == buttons_.end())
        return;
    // The search comes first so that an unknown identifier leaves the group untouched.
    ReleaseAll();
    (*found)->Press();
}

void kvwRadioButtonBox::ReleaseAll()
{
    for (kvwRadioButton* button : buttons_)
        button->Release();
}

void kvwRadioButtonBox::ReleaseAllExcept(int id)
{
    for (kvwRadioButton* button : buttons_)
        if (button->GetId() != id)
            button->Release();
}
