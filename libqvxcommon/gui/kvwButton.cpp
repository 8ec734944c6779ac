/*
 * Draws and runs a picture button with an optional label, whose look depends on its state (normal,
 * hover or down) and on whether it is active. Setters and mouse events change these fields and
 * call Redraw, which renders into an off-screen bitmap; OnPaint copies that bitmap to the window.
 * Rendering starts with the first paint, and earlier changes only update the fields. A left press
 * released inside the button becomes a menu command for the parent.
 */
#include "libqvxcommon/gui/kvwButton.h"

#include "libqvxcommon/gui/kvwDrawing.h"
#include "libqvxcommon/gui/kvwToolbar.h"

#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/settings.h>

#include <algorithm>

wxIMPLEMENT_DYNAMIC_CLASS(kvwButton, wxWindow);

namespace {

wxBitmap PictureFrom(const char* const* xpm)
{
    return xpm ? wxBitmap(xpm) : wxBitmap();
}

wxFont LabelFont()
{
    // A system font above 11 points is reduced to 11; a smaller one is kept.
    wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    if (font.GetPointSize() > 11)
        font.SetPointSize(11);
    return font;
}

} // namespace

kvwButton::kvwButton() = default;

kvwButton::kvwButton(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, const char* const* normal,
                     const char* const* hover, const char* const* pressed, const char* const* disabled)
{
    Create(parent, id, pos, size, normal, hover, pressed, disabled);
}

bool kvwButton::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                       const char* const* normal, const char* const* hover, const char* const* pressed,
                       const char* const* disabled)
{
    // All drawing goes through our bitmap; the toolkit must not clear the window.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    const wxSize actual = size == wxDefaultSize ? wxSize(32, 32) : size;
    if (!wxWindow::Create(parent, id, pos, actual, wxFULL_REPAINT_ON_RESIZE, "panel"))
        return false;
    width_ = actual.x;
    height_ = actual.y;
    // The height given at creation remains the picture area. SetLabel adds the text height to this
    // value and not to the current height.
    pictureHeight_ = height_;
    normal_ = PictureFrom(normal);
    hover_ = PictureFrom(hover);
    pressed_ = PictureFrom(pressed);
    // Without a disabled picture the normal one serves, so only an engraved label then tells the
    // two looks apart.
    disabled_ = disabled ? PictureFrom(disabled) : normal_;
    font_ = LabelFont();
    SetFont(font_); // so that GetTextExtent measures as the label is drawn
    UpdatePicturePosition();
    SetInitialSize(wxSize(width_, height_));
    // The bitmap has to exist before the handlers are bound, since they render into it.
    bitmap_ = wxBitmap(width_, height_);
    if (auto* toolbar = dynamic_cast<kvwToolbar*>(parent))
        transparent_ = toolbar->IsGradient();

    Bind(wxEVT_PAINT, &kvwButton::OnPaint, this);
    Bind(wxEVT_ERASE_BACKGROUND, &kvwButton::OnEraseBackground, this);
    Bind(wxEVT_SIZE, &kvwButton::OnSize, this);
    // Bind needs a typed tag, so each event type from the list is wrapped to match the signature
    // of OnMouse.
    for (wxEventType type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_LEFT_DCLICK, wxEVT_MIDDLE_DOWN, wxEVT_MIDDLE_UP,
                             wxEVT_MIDDLE_DCLICK, wxEVT_RIGHT_DOWN, wxEVT_RIGHT_UP, wxEVT_RIGHT_DCLICK, wxEVT_MOTION,
                             wxEVT_ENTER_WINDOW, wxEVT_LEAVE_WINDOW, wxEVT_MOUSEWHEEL})
        Bind(wxEventTypeTag<wxMouseEvent>(type), &kvwButton::OnMouse, this);
    return true;
}

void kvwButton::UpdatePicturePosition()
{
    // The normal picture alone sets the position, and the other pictures are drawn from the same
    // corner. A picture 24 wide in a button 32 wide starts at (32 - 24) >> 1 = 4; one wider than
    // the button starts at 0 and is cut on the right.
    const int pictureWidth = normal_.IsOk() ? normal_.GetWidth() : 0;
    pictureX_ = pictureWidth > width_ ? 0 : (width_ - pictureWidth) >> 1;
    pictureY_ = 0;
}

void kvwButton::SetPictures(const wxBitmap& normal, const wxBitmap& hover, const wxBitmap& pressed,
                            const wxBitmap& disabled)
{
    normal_ = normal;
    hover_ = hover;
    pressed_ = pressed;
    disabled_ = disabled.IsOk() ? disabled : normal;
    UpdatePicturePosition();
    Redraw();
}

void kvwButton::Deactivate()
{
    active_ = false;
    leftPressed_ = false; // a press before deactivation never becomes a click
    Redraw();
}

void kvwButton::Activate()
{
    active_ = true;
    Redraw();
}

// The toolkit's own enabled state is not changed: the window still gets mouse events, and OnMouse
// drops them while active_ is false. The result is true even when nothing changed.
bool kvwButton::Enable(bool enable)
{
    if (enable)
        Activate();
    else
        Deactivate();
    return true;
}

// Shows the button held down without sending a command. The state is the one the mouse uses, so a
// pointer that enters or leaves an active button ends it.
bool kvwButton::Press()
{
    if (state_ == kDown)
        return false;
    state_ = kDown;
    Redraw();
    return true;
}

bool kvwButton::Release()
{
    if (state_ != kDown)
        return false;
    state_ = kNormal;
    Redraw();
    return true;
}

void kvwButton::SetLabel(const wxString& text)
{
    label_ = text;
    int textWidth = 0;
    int textHeight = 0;
    GetTextExtent(text, &textWidth, &textHeight, nullptr, nullptr, &font_);
    // The width starts from the current one, so a shorter label never narrows the button. At width
    // 32 a text of 30 keeps 32, while a text of 40 gives 48.
    int width = width_;
    if (width < textWidth)
        width = textWidth + 8;
    // The label area sits below the pictures; measured once from the picture
    // height, so setting a label again never grows the button further.
    const int height = text.empty() ? pictureHeight_ : pictureHeight_ + textHeight + 2;
    Resize(width, height);
    Redraw();
}

void kvwButton::Resize(int width, int height)
{
    // The fields are set before SetSize so that OnSize finds the new size already in place and
    // does not make the bitmap a second time.
    width_ = width;
    height_ = height;
    UpdatePicturePosition();
    if (!bitmap_.IsOk() || bitmap_.GetWidth() != width_ || bitmap_.GetHeight() != height_)
        bitmap_ = wxBitmap(std::max(width_, 1), std::max(height_, 1));
    if (GetSize() != wxSize(width_, height_)) {
        // The minimum size follows as well, so that a sizer does not lay the button out smaller
        // again.
        SetMinSize(wxSize(width_, height_));
        SetSize(width_, height_);
    }
}

void kvwButton::Redraw()
{
    // Before the first paint there is nothing to update, because OnPaint will render with whatever
    // the fields hold by then.
    if (!rendered_)
        return;
    Render();
    Refresh(false);
}

void kvwButton::RenderBuffer()
{
    if (rendered_)
        Render();
}

void kvwButton::Render()
{
    // The bitmap is selected into this DC until the method returns, and only after that may
    // OnPaint draw it.
    wxMemoryDC dc(bitmap_);
    DrawBackground(dc);
    switch (state_) {
        case kNormal: active_ ? DrawNormal(dc) : DrawDisabled(dc); break;
        case kHover: active_ ? DrawHover(dc) : DrawDisabled(dc); break;
        // Down is tested without active_, so a button that is deactivated while down still shows
        // its pressed look, though its label is engraved.
        case kDown: DrawPressed(dc); break;
        default: return;
    }
    DrawLabel(dc);
}

void kvwButton::DrawBackground(wxDC& dc)
{
    if (transparent_) {
        wxPoint offset;
        wxBitmap under;
        if (auto* toolbar = dynamic_cast<kvwToolbar*>(GetParent()))
            under = toolbar->GetBackgroundUnder(GetId(), &offset);
        if (under.IsOk()) {
            // Drawn without a mask, the tool bar's piece replaces the previous content of the
            // buffer.
            dc.DrawBitmap(under, offset.x, offset.y, false);
            return;
        }
        // The tool bar has no background yet: never show an uninitialised buffer.
    }
    dc.SetBackground(wxBrush(kvw_drawing::ButtonFace()));
    dc.Clear();
}

void kvwButton::DrawNormal(wxDC& dc)
{
    if (normal_.IsOk())
        dc.DrawBitmap(normal_, pictureX_, pictureY_, true);
}

void kvwButton::DrawDisabled(wxDC& dc)
{
    if (disabled_.IsOk())
        dc.DrawBitmap(disabled_, pictureX_, pictureY_, true);
}

void kvwButton::DrawHover(wxDC& dc)
{
    if (hover_.IsOk()) {
        dc.DrawBitmap(hover_, pictureX_, pictureY_, true);
        return;
    }
    // Without a hover picture, a raised frame around the normal picture stands in for it.
    DrawFrame(dc, true);
    DrawNormal(dc);
}

void kvwButton::DrawPressed(wxDC& dc)
{
    if (pressed_.IsOk()) {
        dc.DrawBitmap(pressed_, pictureX_, pictureY_, true);
        return;
    }
    DrawFrame(dc, false);
    // The shift by one pixel right and down makes the picture seem to sink with the frame.
    if (normal_.IsOk())
        dc.DrawBitmap(normal_, pictureX_ + 1, pictureY_ + 1, true);
}

void kvwButton::DrawFrame(wxDC& dc, bool raised)
{
    const int w = width_;
    const int h = height_;
    kvw_drawing::UseCrispLines(dc);
    // On a gradient tool bar the fill is left out, as it would cover the background just drawn.
    if (!transparent_) {
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(kvw_drawing::kFrameFill));
        dc.DrawRectangle(0, 0, w, h);
    }
    const wxPen light(kvw_drawing::kFrameLight, 1, wxPENSTYLE_SOLID);
    const wxPen shadow(kvw_drawing::kFrameShadow, 1, wxPENSTYLE_SOLID);
    // Raised puts the light pen at the top and left and the shadow pen at the bottom and right;
    // sunk swaps them.
    dc.SetPen(raised ? light : shadow);
    dc.DrawLine(1, 0, w - 2, 0);
    dc.DrawLine(0, 1, 0, h - 2);
    if (raised) {
        dc.SetPen(shadow);
        dc.DrawLine(0, h - 1, w - 1, h - 1);
        dc.DrawLine(w - 1, 0, w - 1, h - 1);
    } else {
        dc.SetPen(light);
        dc.DrawLine(1, h - 1, w - 2, h - 1);
        dc.DrawLine(w - 1, 1, w - 1, h - 2);
    }
}

void kvwButton::DrawLabel(wxDC& dc)
{
    if (label_.empty())
        return;
    const int o = state_ == kDown ? 1 : 0;
    dc.SetFont(font_);
    wxCoord textWidth = 0;
    wxCoord textHeight = 0;
    dc.GetTextExtent(label_, &textWidth, &textHeight);
    // The limit keeps x from going negative: a text of 40 in a width of 32 counts as 32 and starts
    // at the left edge, cut on the right.
    textWidth = std::min<wxCoord>(textWidth, width_);
    textHeight = std::min<wxCoord>(textHeight, height_);
    const int x = ((width_ - textWidth) >> 1) + o;
    const int y = height_ - textHeight + o;
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    if (active_) {
        dc.SetTextForeground(*wxBLACK);
        dc.DrawText(label_, x + 1, y);
    } else {
        // Engraved: a white text with a grey one above and left of it.
        dc.SetTextForeground(*wxWHITE);
        dc.DrawText(label_, x + 1, y);
        dc.SetTextForeground(kvw_drawing::kFrameShadow);
        dc.DrawText(label_, x, y - 1);
    }
}

void kvwButton::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    if (!rendered_) {
        Render();
        rendered_ = true;
    }
    dc.DrawBitmap(bitmap_, 0, 0, false);
}

void kvwButton::OnEraseBackground(wxEraseEvent&)
{
    // Everything is painted from the bitmap; nothing to erase.
    RenderBuffer();
}

void kvwButton::OnSize(wxSizeEvent& event)
{
    const wxSize size = event.GetSize();
    // Empty sizes are passed over because a bitmap needs at least one pixel each way; the old
    // buffer then stays in use.
    if (size.x > 0 && size.y > 0 && (size.x != width_ || size.y != height_)) {
        width_ = size.x;
        height_ = size.y;
        UpdatePicturePosition();
        bitmap_ = wxBitmap(width_, height_);
    }
    RenderBuffer();
    event.Skip();
}

bool kvwButton::IsInside(const wxPoint& pos) const
{
    return pos.x >= 0 && pos.y >= 0 && pos.x < width_ && pos.y < height_;
}

wxCommandEvent kvwButton::MakeCommand() const
{
    // The command carries the button's identifier but names the parent as its source, so the
    // parent's menu handlers can treat it like a tool.
    wxCommandEvent command(wxEVT_MENU, GetId());
    command.SetEventObject(GetParent());
    return command;
}

void kvwButton::SendCommand(wxCommandEvent& command)
{
    // The handler may destroy this button: nothing touches it afterwards.
    if (wxWindow* parent = GetParent())
        parent->GetEventHandler()->ProcessEvent(command);
}

bool kvwButton::IsPress(const wxMouseEvent& event)
{
    // The toolkit reports the second press of a fast double click only as a
    // double click; it is a press like any other.
    return event.ButtonDown() || event.GetEventType() == wxEVT_LEFT_DCLICK;
}

void kvwButton::TrackPress(const wxMouseEvent& event)
{
    // Pressing another mouse button while the left one is held clears the flag, so the left
    // release that follows is no click.
    leftPressed_ = event.GetEventType() == wxEVT_LEFT_DOWN || event.GetEventType() == wxEVT_LEFT_DCLICK;
}

bool kvwButton::FinishPress(const wxMouseEvent& event)
{
    const bool click = event.GetEventType() == wxEVT_LEFT_UP && leftPressed_ && IsInside(event.GetPosition());
    // The release of any button ends the press, whether or not it made a click.
    leftPressed_ = false;
    return click;
}

void kvwButton::OnMouse(wxMouseEvent& event)
{
    if (!active_)
        return;
    if (IsPress(event)) {
        TrackPress(event);
        // Any mouse button gives the pressed look, but only the left one can lead to a command.
        state_ = kDown;
        Redraw();
    } else if (event.ButtonUp()) {
        const bool click = FinishPress(event);
        // A release outside (after a drag off the button) leaves no hover
        // look behind: no leave event follows once the pointer is gone.
        state_ = IsInside(event.GetPosition()) ? kHover : kNormal;
        Redraw();
        // The command goes out after the redraw, because the button may be gone once its handler
        // has run.
        if (click) {
            wxCommandEvent command = MakeCommand();
            SendCommand(command);
        }
    } else if (event.Entering()) {
        state_ = kHover;
        Redraw();
    } else if (event.Leaving()) {
        // leftPressed_ is kept on leaving, so dragging off the button, coming back and releasing
        // inside still counts as a click.
        if (state_ == kHover || state_ == kDown) {
            state_ = kNormal;
            Redraw();
        }
    }
}
