/*
 * Paints a bar from an off-screen bitmap and keeps the controls on it laid out in a row. Create
 * must succeed before tools are added, because the layout goes through the sizer it makes. AddTool
 * and AddSpace grow the measured content; size events update width_ and height_ and lay the tools
 * out again, and Render then redraws the bitmap to those measures. Transparent buttons show part
 * of this background, so they are rendered again after it.
 */
#include "libqvxcommon/gui/kvwToolbar.h"

#include "libqvxcommon/gui/kvwButton.h"
#include "libqvxcommon/gui/kvwDrawing.h"

#include <wx/dcclient.h>
#include <wx/dcmemory.h>

#include <algorithm>

wxIMPLEMENT_DYNAMIC_CLASS(kvwToolbar, wxWindow);

const std::array<wxColour, 14>& kvwToolbar::BandColours()
{
    static const std::array<wxColour, 14> colours{
        wxColour(243, 247, 249), wxColour(243, 247, 249), wxColour(238, 243, 247), wxColour(238, 243, 247),
        wxColour(234, 240, 244), wxColour(234, 240, 244), wxColour(230, 236, 241), wxColour(230, 236, 241),
        wxColour(226, 233, 239), wxColour(226, 233, 239), wxColour(221, 229, 236), wxColour(221, 229, 236),
        wxColour(217, 226, 234), wxColour(217, 226, 234)};
    return colours;
}

kvwToolbar::kvwToolbar() = default;

kvwToolbar::kvwToolbar(wxWindow* parent, wxWindowID id)
{
    Create(parent, id);
}

bool kvwToolbar::Create(wxWindow* parent, wxWindowID id)
{
    // All drawing goes through the background bitmap; no erase events.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    if (!wxWindow::Create(parent, id, wxDefaultPosition, wxSize(20, 20), wxFULL_REPAINT_ON_RESIZE, "panel"))
        return false;
    // The size follows the tools (best size), not the 20 x 20 to start with.
    SetMinSize(wxDefaultSize);
    background_ = wxBitmap(20, 20);
    sizer_ = std::make_unique<wxBoxSizer>(wxHORIZONTAL);
    width_ = 20;
    height_ = 20;
    sizer_->SetDimension(2, 1, width_ - 4, height_ - 2);
    // Never show an uninitialised bitmap, even before the first layout.
    {
        wxMemoryDC dc(background_);
        DrawBackground(dc);
    }
    // Bound last, because OnSize lays out through sizer_, which has to exist by then.
    Bind(wxEVT_PAINT, &kvwToolbar::OnPaint, this);
    Bind(wxEVT_SIZE, &kvwToolbar::OnSize, this);
    Bind(wxEVT_ERASE_BACKGROUND, &kvwToolbar::OnEraseBackground, this);
    return true;
}

kvwToolbar::~kvwToolbar()
{
    // The sizer refers to the children; let go of them before they go.
    if (sizer_)
        sizer_->Clear(false);
}

void kvwToolbar::ResizeBar(int width, int height)
{
    // The fields are set before SetSize, so a size event it causes finds them already up to date.
    width_ = width;
    height_ = height;
    InvalidateBestSize();
    SetSize(width_, height_);
}

wxSize kvwToolbar::DoGetBestSize() const
{
    // What the tools need, not what a parent's sizer made of the bar.
    return wxSize(std::max(20, runningWidth_ + 4), contentHeight_);
}

void kvwToolbar::LayoutTools()
{
    sizer_->SetDimension(2, 0, width_ - 4, height_);
    sizer_->Layout();
}

// On a new 20 x 20 bar a 32 x 32 control first raises the height to 34, then the width to 32 + 4 =
// 36; a second one makes the running width 64 and the bar 68 wide. The 4 pixels are the 2 pixel
// margins left and right of the sizer.
void kvwToolbar::AddTool(wxWindow* control)
{
    const wxSize s = control->GetSize();
    runningWidth_ += s.x;
    contentHeight_ = std::max(contentHeight_, s.y + 2);
    if (s.y > height_)
        ResizeBar(width_, s.y + 2);
    if (runningWidth_ > width_)
        ResizeBar(runningWidth_ + 4, height_);
    sizer_->SetDimension(2, 0, width_ - 4, height_);
    // Horizontal centring has no meaning in a horizontal box sizer.
    sizer_->Add(control, 0, wxALIGN_CENTER_VERTICAL | wxALL, border_);
    sizer_->Layout();
    InvalidateBestSize();
}

void kvwToolbar::AddSpace(int n)
{
    // The gap counts towards the running width and the best size, but the bar is not resized here;
    // a later AddTool or the parent's layout does that.
    sizer_->Add(n, n);
    runningWidth_ += n;
    LayoutTools();
    InvalidateBestSize();
}

void kvwToolbar::SetBackgroundImage(const char* const* xpm)
{
    // This just stores the picture; it shows after the next Render or Redraw. Null removes the
    // tile, and the gradient or plain colour applies again.
    tile_ = xpm ? wxBitmap(xpm) : wxBitmap();
}

void kvwToolbar::EnableTool(int id, bool on)
{
    for (wxWindow* child : GetChildren()) {
        if (child->GetId() == id) {
            child->Enable(on);
            return;
        }
    }
}

void kvwToolbar::Render()
{
    if (background_.GetWidth() != width_ || background_.GetHeight() != height_) {
        // A bitmap needs at least one pixel each way, even while the bar has no size.
        background_ = wxBitmap(std::max(width_, 1), std::max(height_, 1));
        backgroundValid_ = true;
    }
    {
        // The inner scope ends the drawing context, which frees the bitmap before the children
        // read from it.
        wxMemoryDC dc(background_);
        DrawBackground(dc);
    }
    RenderChildren(false);
}

void kvwToolbar::RenderChildren(bool refresh)
{
    // Transparent buttons show the background: they must follow it.
    for (wxWindow* child : GetChildren()) {
        auto* button = dynamic_cast<kvwButton*>(child);
        if (button && button->IsTransparent()) {
            if (refresh)
                button->Redraw();
            else
                button->RenderBuffer();
        } else if (refresh && !button) {
            // Other children (a status panel) fetch the background when they paint.
            child->Refresh(false);
        }
    }
}

// Render has already brought the children's bitmaps up to date without repainting; the second pass
// over them asks for their repaint.
void kvwToolbar::Redraw()
{
    Render();
    Refresh(false);
    RenderChildren(true);
}

void kvwToolbar::DrawBackground(wxDC& dc)
{
    // A tile wins over the gradient, and the gradient over the plain colour.
    if (tile_.IsOk()) {
        const int tileWidth = tile_.GetWidth();
        const int tileHeight = tile_.GetHeight();
        // Tiles start at the top left corner and the last ones are cut off by the edge: a 100
        // pixel bar with 32 pixel tiles draws them at x = 0, 32, 64 and 96.
        for (int x = 0; x < width_; x += tileWidth)
            for (int y = 0; y < height_; y += tileHeight)
                dc.DrawBitmap(tile_, x, y, false);
    } else if (gradient_) {
        DrawBand(dc, width_, height_);
    } else {
        dc.SetBackground(wxBrush(kvw_drawing::ButtonFace()));
        dc.Clear();
    }
}

void kvwToolbar::DrawBand(wxDC& dc, int width, int height)
{
    const auto& colours = BandColours();
    kvw_drawing::UseCrispLines(dc);
    dc.SetBackground(wxBrush(colours.back()));
    dc.Clear();
    // Each colour gives one row from the top and one from the bottom. At height 40 these are rows
    // 0 to 13 and 39 to 26, and the middle keeps the last colour from Clear. Below height 28 the
    // two halves overlap and the later, inner colours win.
    for (std::size_t i = 0; i < colours.size(); ++i) {
        const int y = static_cast<int>(i);
        dc.SetPen(wxPen(colours[i], 1, wxPENSTYLE_SOLID));
        dc.DrawLine(0, y, width - 1, y);
        dc.DrawLine(0, height - 1 - y, width - 1, height - 1 - y);
    }
}

wxBitmap kvwToolbar::GetBackgroundUnder(int id, wxPoint* offset) const
{
    if (!backgroundValid_)
        return wxBitmap();
    const wxWindow* child = nullptr;
    for (const wxWindow* c : GetChildren())
        if (c->GetId() == id) {
            child = c;
            break;
        }
    if (!child)
        return wxBitmap();
    // The child's rectangle in the bar's own coordinates, clipped to the background.
    const wxRect under = child->GetRect();
    const wxRect part = under.Intersect(wxRect(0, 0, background_.GetWidth(), background_.GetHeight()));
    if (part.IsEmpty())
        return wxBitmap();
    // A child at x = -4 has its first 4 columns outside the bar, so the returned part belongs at x
    // = 4 in the child.
    if (offset)
        *offset = wxPoint(part.x - under.x, part.y - under.y);
    return background_.GetSubBitmap(part);
}

void kvwToolbar::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    dc.DrawBitmap(background_, 0, 0, false);
}

void kvwToolbar::OnSize(wxSizeEvent& event)
{
    const wxSize size = event.GetSize();
    // An empty size keeps the last usable measures, so the layout never works with a negative
    // width from such an event.
    if (size.x > 0 && size.y > 0) {
        width_ = size.x;
        height_ = size.y;
        LayoutTools();
    }
    Render();
}

void kvwToolbar::OnEraseBackground(wxEraseEvent&)
{
    const wxSize size = GetClientSize();
    width_ = size.x;
    height_ = size.y;
    Render();
}
