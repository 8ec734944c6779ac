#include "views/event/report/CellCanvas.h"

#include <wx/fontutil.h>
#include <wx/graphics.h>

#include <gdk/gdk.h>
#include <pango/pangocairo.h>

namespace qvx::app::eventview {

namespace {

// The toolkit scales the fonts it draws with by the screen's resolution over
// 96 (the desktop's font scaling); so does the canvas.
wxFont DrawnFont(const wxFont& font)
{
    GdkScreen* screen = gdk_screen_get_default();
    const float factor = screen ? float(gdk_screen_get_resolution(screen) / 96.0) : 1.0f;
    return factor == 1.0f ? font : font.Scaled(factor);
}

void SetSource(cairo_t* cairo, const wxColour& colour)
{
    cairo_set_source_rgba(cairo, colour.Red() / 255.0, colour.Green() / 255.0, colour.Blue() / 255.0,
                          colour.Alpha() / 255.0);
}

} // namespace

CellCanvas::CellCanvas(wxDC& dc) : dc_(dc)
{
    wxGraphicsContext* context = dc.GetGraphicsContext();
    const wxFont font = dc.GetFont();
    if (context == nullptr || !font.IsOk() || font.GetUnderlined() || font.GetStrikethrough())
        return;
    cairo_ = static_cast<cairo_t*>(context->GetNativeContext());
    if (cairo_ == nullptr)
        return;
    layout_ = pango_cairo_create_layout(cairo_);
    pango_layout_set_font_description(layout_, DrawnFont(font).GetNativeFontInfo()->description);
}

CellCanvas::~CellCanvas()
{
    if (layout_ != nullptr)
        g_object_unref(layout_);
}

void CellCanvas::ClipTo(const wxRect& rect)
{
    if (cairo_ == nullptr) {
        dc_.SetClippingRegion(rect);
        return;
    }
    cairo_save(cairo_);
    cairo_rectangle(cairo_, rect.x, rect.y, rect.width, rect.height);
    cairo_clip(cairo_);
}

void CellCanvas::Unclip()
{
    if (cairo_ == nullptr)
        dc_.DestroyClippingRegion();
    else
        cairo_restore(cairo_);
}

void CellCanvas::Text(const std::string& text, int x, int y, const wxColour& colour)
{
    if (text.empty())
        return;
    if (layout_ == nullptr) {
        dc_.SetTextForeground(colour);
        dc_.DrawText(wxString::FromUTF8(text), x, y);
        return;
    }
    SetSource(cairo_, colour);
    pango_layout_set_text(layout_, text.data(), static_cast<int>(text.size()));
    cairo_move_to(cairo_, x, y);
    pango_cairo_show_layout(cairo_, layout_);
}

void CellCanvas::Line(int x1, int y1, int x2, int y2, const wxColour& colour, int width)
{
    if (cairo_ == nullptr || width <= 0 || width % 2 != 0) {
        dc_.SetPen(wxPen(colour, width, wxPENSTYLE_SOLID));
        dc_.DrawLine(x1, y1, x2, y2);
        return;
    }
    cairo_new_path(cairo_);
    cairo_move_to(cairo_, x1, y1);
    cairo_line_to(cairo_, x2, y2);
    SetSource(cairo_, colour);
    cairo_set_line_width(cairo_, width);
    cairo_set_line_cap(cairo_, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cairo_, CAIRO_LINE_JOIN_ROUND);
    cairo_set_dash(cairo_, nullptr, 0, 0);
    cairo_stroke(cairo_);
}

} // namespace qvx::app::eventview
