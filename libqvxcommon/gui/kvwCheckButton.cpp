/*
 * Keeps checked_ and the drawn state in step: a completed click flips both and sends the new
 * value, while Press and Release change them from the program.
 */
#include "libqvxcommon/gui/kvwCheckButton.h"

bool kvwCheckButton::Press()
{
    // The base call fails when the button is already down, and checked_ is then left alone.
    if (!kvwButton::Press())
        return false;
    checked_ = true;
    return true;
}

bool kvwCheckButton::Release()
{
    if (!kvwButton::Release())
        return false;
    checked_ = false;
    return true;
}

void kvwCheckButton::OnMouse(wxMouseEvent& event)
{
    if (!active_)
        return;
    if (IsPress(event)) {
        TrackPress(event);
        state_ = kDown;
        Redraw();
    } else if (event.ButtonUp()) {
        if (FinishPress(event)) {
            // An unchecked button becomes checked, stays kDown and sends 1; the next click leaves
            // it at kHover and sends 0.
            checked_ = !checked_;
            state_ = checked_ ? kDown : kHover;
            Redraw();
            wxCommandEvent command = MakeCommand();
            command.SetInt(checked_ ? 1 : 0);
            SendCommand(command);
        } else if (state_ == kDown && !checked_) {
            // A press that did not become a click must not leave the button drawn down.
            state_ = IsInside(event.GetPosition()) ? kHover : kNormal;
            Redraw();
        }
    } else if (event.Entering()) {
        if (!checked_) {
            state_ = kHover;
            Redraw();
        }
    } else if (event.Leaving()) {
        if (!checked_ && (state_ == kHover || state_ == kDown)) {
            state_ = kNormal;
            Redraw();
        }
    }
}
