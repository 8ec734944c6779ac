#pragma once
// kvwButton: an owner-drawn push button drawn from up to four pictures (normal,
// hover, pressed, disabled) with an optional label at the bottom. A click sends
// wxEVT_MENU with the button's identifier to its parent, so a button and a menu
// item with the same identifier reach the same handler.
//
// Drawing: every state change renders into the button's own bitmap and asks for
// a repaint; the paint handler only copies that bitmap. On a kvwToolbar with a
// gradient the button shows the tool bar's background behind its pictures.

#include <wx/bitmap.h>
#include <wx/font.h>
#include <wx/window.h>

class kvwButton : public wxWindow {
public:
    kvwButton();
    // Pictures are XPM data; each may be null. wxDefaultSize means 32 x 32.
    kvwButton(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize, const char* const* normal = nullptr,
              const char* const* hover = nullptr, const char* const* pressed = nullptr,
              const char* const* disabled = nullptr);
    bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, const char* const* normal = nullptr,
                const char* const* hover = nullptr, const char* const* pressed = nullptr,
                const char* const* disabled = nullptr);

    enum State { kNormal = 0, kHover = 1, kDown = 2 };

    // Pictures drawn by the program (XPM data is the other way in); a null
    // disabled picture shows the normal one.
    void SetPictures(const wxBitmap& normal, const wxBitmap& hover, const wxBitmap& pressed,
                     const wxBitmap& disabled = wxBitmap());

    virtual void Deactivate();
    virtual void Activate();
    bool IsActive() const { return active_; }
    virtual bool IsDown() const { return state_ == kDown; }
    int GetState() const { return state_; }

    // Shows the button down / up; false when it already was.
    virtual bool Press();
    virtual bool Release();

    // The label grows the button to fit the text once; later calls replace it.
    void SetLabel(const wxString& text) override;
    wxString GetLabel() const override { return label_; }

    // The window itself stays enabled: Enable only (de)activates the button.
    bool Enable(bool enable = true) override;

    // Renders (after the first paint) and asks for a repaint.
    void Redraw();
    // Renders into the bitmap only; for size and background changes.
    void RenderBuffer();

    bool IsRendered() const { return rendered_; }
    bool IsTransparent() const { return transparent_; }
    const wxBitmap& GetBuffer() const { return bitmap_; }
    wxPoint GetPicturePosition() const { return wxPoint(pictureX_, pictureY_); }

protected:
    virtual void OnPaint(wxPaintEvent& event);
    virtual void OnEraseBackground(wxEraseEvent& event);
    virtual void OnMouse(wxMouseEvent& event);
    virtual void OnSize(wxSizeEvent& event);

    virtual void Render();
    virtual void DrawBackground(wxDC& dc);
    virtual void DrawDisabled(wxDC& dc);
    virtual void DrawHover(wxDC& dc);
    virtual void DrawPressed(wxDC& dc);
    virtual void DrawNormal(wxDC& dc);
    virtual void DrawLabel(wxDC& dc);

    wxSize DoGetBestSize() const override { return wxSize(width_, height_); }

    // Mouse helpers shared by the derived buttons.
    bool IsInside(const wxPoint& pos) const;
    wxCommandEvent MakeCommand() const;
    void SendCommand(wxCommandEvent& command);
    static bool IsPress(const wxMouseEvent& event);
    // Remembers whether a press is a left press that may become a click.
    void TrackPress(const wxMouseEvent& event);
    // For a release: true when it completes a left press that began on this
    // button and ends inside it; forgets the press.
    bool FinishPress(const wxMouseEvent& event);

    void SetState(int state) { state_ = state; }

    int width_ = 32;
    int height_ = 32;
    int pictureX_ = 0;
    int pictureY_ = 0;
    bool active_ = true;
    int state_ = kNormal;
    wxBitmap bitmap_;
    wxString label_;
    wxFont font_;
    wxBitmap normal_;
    wxBitmap hover_;
    wxBitmap pressed_;
    wxBitmap disabled_;
    bool rendered_ = false;
    bool transparent_ = false;

private:
    void DrawFrame(wxDC& dc, bool raised);
    void Resize(int width, int height);
    void UpdatePicturePosition();

    int pictureHeight_ = 32; // the height without the label area
    bool leftPressed_ = false; // a left press began on this button

    wxDECLARE_DYNAMIC_CLASS(kvwButton);
};
