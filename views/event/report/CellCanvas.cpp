/*
 * Draws the texts, lines, bars and clips of list cells straight on the cairo context behind a
 * wxDC, and keeps laid-out texts for reuse between canvases. A text first tries DrawComposed, then
 * a kept layout when it repeats, then the canvas's own layout with its text replaced. Where the
 * constructor finds no cairo context, or a font it does not take, the pointers stay null and the
 * same calls go through the wxDC. The kept layouts belong to TextLayouts, which gives up its
 * reference to each one it drops.
 */
#include "views/event/report/CellCanvas.h"

#include <wx/fontutil.h>
#include <wx/graphics.h>

#include <gdk/gdk.h>
#include <pango/pangocairo.h>

#include <algorithm>

namespace qvx::app::eventview {

namespace {

// Cairo takes colour parts from 0 to 1 where wxColour holds 0 to 255: an alpha of 51 becomes 0.2.
void SetSource(cairo_t* cairo, const wxColour& colour)
{
    cairo_set_source_rgba(cairo, colour.Red() / 255.0, colour.Green() / 255.0, colour.Blue() / 255.0,
                          colour.Alpha() / 255.0);
}

} // namespace

TextLayouts::~TextLayouts()
{
    Forget();
}

void TextLayouts::Forget()
{
    for (auto* texts : {&recent_, &older_}) {
        for (auto& [text, layout] : *texts)
            g_object_unref(layout);
        texts->clear();
    }
}

void TextLayouts::Use(cairo_t* cairo, PangoLayout* like)
{
    // Made for anything else: the kept layouts would draw otherwise.
    if (composer_.Begin(cairo, like))
        Forget();
}

// recent_ becomes older_ once it holds 512 texts (half of kKept), so at most 1024 layouts are
// held. The returned layout stays owned here and a later Get or Use may free it: draw it at once,
// do not store it.
PangoLayout* TextLayouts::Get(const std::string& text)
{
    if (const auto found = recent_.find(text); found != recent_.end())
        return found->second;
    PangoLayout* layout = nullptr;
    // A text found in the older half moves to the recent one. It is erased first, so that the
    // turnover below cannot free the layout about to be returned.
    if (const auto found = older_.find(text); found != older_.end()) {
        layout = found->second;
        older_.erase(found);
    } else {
        layout = pango_layout_copy(composer_.Like());
        pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
        ++made_;
    }
    if (recent_.size() >= kKept / 2) {
        for (auto& [old, kept] : older_)
            g_object_unref(kept);
        older_ = std::move(recent_);
        // A moved-from map has no specified content, hence the clear before it is filled again.
        recent_.clear();
    }
    recent_.emplace(text, layout);
    return layout;
}

bool TextLayouts::DrawComposed(cairo_t* cairo, const std::string& text, const wxRect* clip)
{
    double x = 0, y = 0;
    // The caller must have moved to the text's corner before; without a current point cairo
    // reports 0, 0.
    cairo_get_current_point(cairo, &x, &y);
    return composer_.Draw(text, x, y, clip);
}

CellCanvas::CellCanvas(wxDC& dc, TextLayouts* layouts) : dc_(dc)
{
    wxGraphicsContext* context = dc.GetGraphicsContext();
    const wxFont font = dc.GetFont();
    // A font description carries neither underline nor strikethrough, so such fonts are left to
    // the wxDC. As cairo_ is not set yet, clips and lines go that way too.
    if (context == nullptr || !font.IsOk() || font.GetUnderlined() || font.GetStrikethrough())
        return;
    cairo_ = static_cast<cairo_t*>(context->GetNativeContext());
    if (cairo_ == nullptr)
        return;

    layout_ = pango_cairo_create_layout(cairo_);
    pango_layout_set_font_description(layout_, qvx::common::DrawnFont(font).GetNativeFontInfo()->description);
    if (layouts != nullptr) {
        layouts->Use(cairo_, layout_);
        layouts_ = layouts;
    }
}

CellCanvas::CellCanvas(wxDC& dc, LinesOnly) : dc_(dc)
{
    if (wxGraphicsContext* context = dc.GetGraphicsContext())
        cairo_ = static_cast<cairo_t*>(context->GetNativeContext());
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
    // cairo_clip can only narrow the clip, so the state saved here is what Unclip goes back to.
    // Each ClipTo therefore needs its Unclip.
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

void CellCanvas::Text(const std::string& text, int x, int y, const wxColour& colour, bool repeats,
                      const wxRect* clip)
{
    if (text.empty())
        return;
    if (layout_ == nullptr) {
        if (clip != nullptr)
            ClipTo(*clip);
        dc_.SetTextForeground(colour);
        dc_.DrawText(wxString::FromUTF8(text), x, y);
        if (clip != nullptr)
            Unclip();
        return;
    }
    SetSource(cairo_, colour);
    cairo_move_to(cairo_, x, y);
    if (layouts_ != nullptr && layouts_->DrawComposed(cairo_, text, clip))
        return;
    if (clip != nullptr) {
        ClipTo(*clip);
        // cairo_clip uses up the path and the current point with it, so the corner is set again.
        cairo_move_to(cairo_, x, y);
    }
    PangoLayout* layout = layout_;
    if (repeats && layouts_ != nullptr)
        layout = layouts_->Get(text);
    else
        pango_layout_set_text(layout_, text.data(), static_cast<int>(text.size()));
    pango_cairo_show_layout(cairo_, layout);
    if (clip != nullptr)
        Unclip();
}

void CellCanvas::Line(int x1, int y1, int x2, int y2, const wxColour& colour, int width)
{
    // An odd width is centred on the pixels, as the toolkit does by half a
    // pixel, at the scale of one pixel a unit only.
    double offset = 0;
    if (cairo_ != nullptr && width > 0 && width % 2 != 0) {
        double dx = 1, dy = 1;
        cairo_user_to_device_distance(cairo_, &dx, &dy);
        // Width 1 at x = 10 is centred on 10.5 and fills pixel column 10 exactly. At any other
        // scale -1 sends the line to the wxDC below.
        offset = dx == 1 && dy == 1 ? 0.5 : -1;
    }
    if (cairo_ == nullptr || width <= 0 || offset < 0) {
        dc_.SetPen(wxPen(colour, width, wxPENSTYLE_SOLID));
        dc_.DrawLine(x1, y1, x2, y2);
        return;
    }
    cairo_new_path(cairo_);
    cairo_move_to(cairo_, x1 + offset, y1 + offset);
    cairo_line_to(cairo_, x2 + offset, y2 + offset);
    SetSource(cairo_, colour);
    cairo_set_line_width(cairo_, width);
    cairo_set_line_cap(cairo_, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cairo_, CAIRO_LINE_JOIN_ROUND);
    cairo_set_dash(cairo_, nullptr, 0, 0);
    cairo_stroke(cairo_);
}

void CellCanvas::Fill(const wxRect& rect, const wxColour& colour)
{
    if (rect.width <= 0 || rect.height <= 0)
        return;
    if (cairo_ == nullptr) {
        dc_.SetPen(*wxTRANSPARENT_PEN);
        dc_.SetBrush(wxBrush(colour));
        dc_.DrawRectangle(rect);
        return;
    }
    cairo_new_path(cairo_);
    cairo_rectangle(cairo_, rect.x, rect.y, rect.width, rect.height);
    SetSource(cairo_, colour);
    cairo_fill(cairo_);
}

void CellCanvas::ClippedVerticalLine(int x, int y1, int y2, const wxColour& colour, int width)
{
    if (cairo_ == nullptr || width <= 0 || width % 2 != 0) {
        Line(x, y1, x, y2, colour, width);
        return;
    }
    cairo_new_path(cairo_);
    // x = 10 with width 2 fills columns 9 and 10, as a stroke centred on 10 does. An odd width has
    // no whole half, so it went to Line above.
    cairo_rectangle(cairo_, x - width / 2, y1, width, y2 - y1);
    SetSource(cairo_, colour);
    cairo_fill(cairo_);
}

} // namespace qvx::app::eventview
