#pragma once
// kvwToolbar: an owner-drawn strip that lines up its child controls from left
// to right and paints a background behind them: a tiled picture, a shaded band
// (the gradient) or the plain button-face colour. Children ask it for the part
// of the background under them (GetBackgroundUnder) to blend in.
//
//   auto* bar = new kvwToolbar(frame, wxID_ANY);
//   bar->SetGradient(true);                          // before the buttons: they read it once
//   bar->AddTool(new kvwButton(bar, ID_SAVE, wxDefaultPosition, wxDefaultSize, save_xpm));
//   bar->Redraw();

#include <wx/bitmap.h>
#include <wx/sizer.h>
#include <wx/window.h>

#include <array>
#include <memory>

class kvwToolbar : public wxWindow {
public:
    kvwToolbar();
    kvwToolbar(wxWindow* parent, wxWindowID id);
    bool Create(wxWindow* parent, wxWindowID id);
    ~kvwToolbar() override;

    // Adds a child control, centred vertically, and widens and heightens the
    // bar to hold everything added so far.
    void AddTool(wxWindow* control);
    void AddSpace(int n);

    void SetBackgroundImage(const char* const* xpm);
    void SetGradient(bool on) { gradient_ = on; }
    bool IsGradient() const { return gradient_; }

    // Calls Enable(on) on the child with that identifier, if there is one.
    void EnableTool(int id, bool on);

    // Renders the background again and shows it, with the children on it.
    void Redraw();
    virtual void Render();
    virtual void DrawBackground(wxDC& dc);

    // The part of the background under the child `id`, clipped to the
    // background; `offset` receives where that part goes in the child's own
    // coordinates. Null when the background is not ready, there is no such
    // child or no part of it lies on the bar.
    wxBitmap GetBackgroundUnder(int id, wxPoint* offset = nullptr) const;

    bool IsBackgroundValid() const { return backgroundValid_; }
    int GetRunningWidth() const { return runningWidth_; }

    // The shaded band, from the edge inwards.
    static const std::array<wxColour, 14>& BandColours();

protected:
    wxSize DoGetBestSize() const override;

private:
    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnEraseBackground(wxEraseEvent& event);
    void ResizeBar(int width, int height);
    void LayoutTools();
    void RenderChildren(bool refresh);
    void DrawBand(wxDC& dc, int width, int height);

    wxBitmap background_;
    wxBitmap tile_;
    std::unique_ptr<wxBoxSizer> sizer_;
    int width_ = 20;
    int height_ = 20;
    bool backgroundValid_ = false;
    bool gradient_ = false;
    int border_ = 0;
    // Widths of the controls added to this bar (each bar counts its own).
    int runningWidth_ = 0;
    int contentHeight_ = 20; // what the tallest control needs

    wxDECLARE_DYNAMIC_CLASS(kvwToolbar);
};
