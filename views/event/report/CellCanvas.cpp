#include "views/event/report/CellCanvas.h"

#include <wx/fontutil.h>
#include <wx/graphics.h>

#include <gdk/gdk.h>
#include <pango/pangocairo.h>

#include <algorithm>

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

TextLayouts::~TextLayouts()
{
    Forget();
}

void TextLayouts::Forget()
{
    for (Glyph& glyph : glyphs_)
        glyph = Glyph();
    for (auto& row : pairs_)
        for (signed char& pair : row)
            pair = 0;
    if (font_ != nullptr)
        g_object_unref(font_);
    font_ = nullptr;
    if (composed_glyphs_ != nullptr)
        pango_glyph_string_free(composed_glyphs_);
    composed_glyphs_ = nullptr;
    for (auto* texts : {&recent_, &older_}) {
        for (auto& [text, layout] : *texts)
            g_object_unref(layout);
        texts->clear();
    }
    if (like_ != nullptr)
        g_object_unref(like_);
    like_ = nullptr;
}

void TextLayouts::Use(cairo_t* cairo, PangoLayout* like)
{
    // What the layouts depend on: the font, and the resolution, transformation
    // and font options that pango takes from the context and its target.
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_surface_get_font_options(cairo_get_target(cairo), options);
    cairo_matrix_t matrix;
    cairo_get_matrix(cairo, &matrix);
    char* font = pango_font_description_to_string(pango_layout_get_font_description(like));
    const std::string key = std::string(font) + "|" + std::to_string(cairo_font_options_hash(options)) + "|" +
        std::to_string(pango_cairo_context_get_resolution(pango_layout_get_context(like))) + "|" +
        std::to_string(matrix.xx) + "," + std::to_string(matrix.xy) + "," + std::to_string(matrix.yx) + "," +
        std::to_string(matrix.yy) + "|" + std::to_string(cairo_surface_get_type(cairo_get_target(cairo)));
    g_free(font);
    cairo_font_options_destroy(options);
    if (key == made_for_ && like_ != nullptr)
        return;
    Forget();
    made_for_ = key;
    like_ = pango_layout_copy(like);
}

PangoLayout* TextLayouts::Get(const std::string& text)
{
    if (const auto found = recent_.find(text); found != recent_.end())
        return found->second;
    PangoLayout* layout = nullptr;
    if (const auto found = older_.find(text); found != older_.end()) {
        layout = found->second;
        older_.erase(found);
    } else {
        layout = pango_layout_copy(like_);
        pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
        ++made_;
    }
    if (recent_.size() >= kKept / 2) {
        for (auto& [old, kept] : older_)
            g_object_unref(kept);
        older_ = std::move(recent_);
        recent_.clear();
    }
    recent_.emplace(text, layout);
    return layout;
}

namespace {

// The one run of a layout's one line, or null.
PangoGlyphItem* OnlyRun(PangoLayout* layout)
{
    if (pango_layout_get_line_count(layout) != 1)
        return nullptr;
    PangoLayoutLine* line = pango_layout_get_line_readonly(layout, 0);
    if (line == nullptr || line->runs == nullptr || line->runs->next != nullptr)
        return nullptr;
    return static_cast<PangoGlyphItem*>(line->runs->data);
}

} // namespace

const TextLayouts::Glyph& TextLayouts::GlyphOf(unsigned char c)
{
    Glyph& glyph = glyphs_[c];
    if (glyph.state != 0)
        return glyph;
    glyph.state = -1;
    PangoLayout* layout = pango_layout_copy(like_);
    const char text[2] = {static_cast<char>(c), 0};
    pango_layout_set_text(layout, text, 1);
    PangoGlyphItem* run = OnlyRun(layout);
    if (run != nullptr && run->glyphs->num_glyphs == 1 && run->item->analysis.font != nullptr) {
        PangoFont* font = run->item->analysis.font;
        const int baseline = pango_layout_get_baseline(layout);
        if (font_ == nullptr) {
            font_ = static_cast<PangoFont*>(g_object_ref(font));
            baseline_ = baseline;
        }
        const PangoGlyphInfo& info = run->glyphs->glyphs[0];
        if (font == font_ && baseline == baseline_) {
            glyph.state = 1;
            glyph.glyph = info.glyph;
            glyph.width = info.geometry.width;
            glyph.xOffset = info.geometry.x_offset;
            glyph.yOffset = info.geometry.y_offset;
            PangoRectangle ink;
            pango_font_get_glyph_extents(font, info.glyph, &ink, nullptr);
            glyph.inkX = ink.x;
            glyph.inkY = ink.y;
            glyph.inkWidth = ink.width;
            glyph.inkHeight = ink.height;
        }
    }
    g_object_unref(layout);
    return glyph;
}

bool TextLayouts::PairLaysOutAlone(unsigned char a, unsigned char b)
{
    signed char& pair = pairs_[a][b];
    if (pair != 0)
        return pair > 0;
    pair = -1;
    PangoLayout* layout = pango_layout_copy(like_);
    const char text[3] = {static_cast<char>(a), static_cast<char>(b), 0};
    pango_layout_set_text(layout, text, 2);
    PangoGlyphItem* run = OnlyRun(layout);
    if (run != nullptr && run->glyphs->num_glyphs == 2 && run->item->analysis.font == font_ &&
        pango_layout_get_baseline(layout) == baseline_) {
        bool same = true;
        for (int i = 0; i < 2; ++i) {
            const Glyph& alone = glyphs_[i == 0 ? a : b];
            const PangoGlyphInfo& info = run->glyphs->glyphs[i];
            same = same && info.glyph == alone.glyph && info.geometry.width == alone.width &&
                info.geometry.x_offset == alone.xOffset && info.geometry.y_offset == alone.yOffset;
        }
        if (same)
            pair = 1;
    }
    g_object_unref(layout);
    return pair > 0;
}

bool TextLayouts::DrawComposed(cairo_t* cairo, const std::string& text, const wxRect* clip)
{
    if (like_ == nullptr || text.empty())
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c > 0x7E || GlyphOf(c).state != 1)
            return false;
        if (i > 0 && !PairLaysOutAlone(static_cast<unsigned char>(text[i - 1]), c))
            return false;
    }
    if (composed_glyphs_ == nullptr)
        composed_glyphs_ = pango_glyph_string_new();
    const int n = static_cast<int>(text.size());
    pango_glyph_string_set_size(composed_glyphs_, n);
    // The ink of all glyphs, from the start on the baseline (pango units).
    int left = 0, right = 0, top = 0, bottom = 0, advance = 0;
    for (int i = 0; i < n; ++i) {
        const Glyph& glyph = glyphs_[static_cast<unsigned char>(text[static_cast<std::size_t>(i)])];
        PangoGlyphInfo& info = composed_glyphs_->glyphs[i];
        info.glyph = glyph.glyph;
        info.geometry.width = glyph.width;
        info.geometry.x_offset = glyph.xOffset;
        info.geometry.y_offset = glyph.yOffset;
        info.attr.is_cluster_start = 1;
        composed_glyphs_->log_clusters[i] = i;
        const int x = advance + glyph.xOffset + glyph.inkX, y = glyph.yOffset + glyph.inkY;
        left = i == 0 ? x : std::min(left, x);
        right = i == 0 ? x + glyph.inkWidth : std::max(right, x + glyph.inkWidth);
        top = i == 0 ? y : std::min(top, y);
        bottom = i == 0 ? y + glyph.inkHeight : std::max(bottom, y + glyph.inkHeight);
        advance += glyph.width;
    }
    // Where the layout puts its line: the baseline below the top left corner.
    double x = 0, y = 0;
    cairo_get_current_point(cairo, &x, &y);
    const double baseline = y + static_cast<double>(baseline_) / PANGO_SCALE;
    // Antialiasing and hinting may put ink a little past its outline: two
    // pixels more on every side.
    const double margin = 2;
    const bool inside = clip == nullptr ||
        (x + static_cast<double>(left) / PANGO_SCALE - margin >= clip->x &&
         x + static_cast<double>(right) / PANGO_SCALE + margin <= clip->x + clip->width &&
         baseline + static_cast<double>(top) / PANGO_SCALE - margin >= clip->y &&
         baseline + static_cast<double>(bottom) / PANGO_SCALE + margin <= clip->y + clip->height);
    if (!inside) {
        cairo_save(cairo);
        cairo_rectangle(cairo, clip->x, clip->y, clip->width, clip->height);
        cairo_clip(cairo);
    } else if (clip != nullptr) {
        ++unclipped_;
    }
    cairo_move_to(cairo, x, baseline);
    pango_cairo_show_glyph_string(cairo, font_, composed_glyphs_);
    if (!inside)
        cairo_restore(cairo);
    ++composed_;
    return true;
}

CellCanvas::CellCanvas(wxDC& dc, TextLayouts* layouts) : dc_(dc)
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
    cairo_rectangle(cairo_, x - width / 2, y1, width, y2 - y1);
    SetSource(cairo_, colour);
    cairo_fill(cairo_);
}

} // namespace qvx::app::eventview
