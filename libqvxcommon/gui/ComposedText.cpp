/*
 * Draws short ASCII texts from remembered glyphs instead of laying out each text. Begin sets the
 * target and forgets the glyphs when the key of font and drawing conditions changes. Draw then
 * checks each character and each neighbouring pair, laying out only those not yet seen, and joins
 * the stored glyphs into one glyph string. The remembered glyphs share one font and one baseline,
 * so a single call can show them all.
 */
#include "libqvxcommon/gui/ComposedText.h"

#include <wx/fontutil.h>

#include <gdk/gdk.h>
#include <pango/pangocairo.h>

#include <algorithm>

namespace qvx::common {

wxFont DrawnFont(const wxFont& font)
{
    // A screen at 120 dpi gives 120 / 96 = 1.25; without a screen the font stays as it is.
    GdkScreen* screen = gdk_screen_get_default();
    const float factor = screen ? float(gdk_screen_get_resolution(screen) / 96.0) : 1.0f;
    return factor == 1.0f ? font : font.Scaled(factor);
}

namespace {

// The one run of a layout's one line, or null.
PangoGlyphItem* OnlyRun(PangoLayout* layout)
{
    // A text that needs a second font or line has more than one run or line and is rejected. The
    // returned run belongs to the layout, so it must not be used after the layout is released.
    if (pango_layout_get_line_count(layout) != 1)
        return nullptr;
    PangoLayoutLine* line = pango_layout_get_line_readonly(layout, 0);
    if (line == nullptr || line->runs == nullptr || line->runs->next != nullptr)
        return nullptr;
    return static_cast<PangoGlyphItem*>(line->runs->data);
}

} // namespace

ComposedText::~ComposedText()
{
    Forget();
}

void ComposedText::Forget()
{
    // State 0 makes every character and pair be looked at again. With font_ null, the next usable
    // glyph chooses the font and baseline anew, and with like_ null the next valid Begin cannot
    // take its early return.
    for (Glyph& glyph : glyphs_)
        glyph = Glyph();
    for (auto& row : pairs_)
        for (signed char& pair : row)
            pair = 0;
    if (font_ != nullptr)
        g_object_unref(font_);
    font_ = nullptr;
    if (glyphString_ != nullptr)
        pango_glyph_string_free(glyphString_);
    glyphString_ = nullptr;
    if (like_ != nullptr)
        g_object_unref(like_);
    like_ = nullptr;
    madeFor_.clear();
}

std::string ComposedText::KeyOf(cairo_t* cairo, const PangoFontDescription* description, double layoutResolution)
{
    // What the glyphs depend on: the font, and the resolution, transformation
    // and font options that pango takes from the context and its target.
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_surface_get_font_options(cairo_get_target(cairo), options);
    cairo_matrix_t matrix;
    cairo_get_matrix(cairo, &matrix);
    char* name = pango_font_description_to_string(description);
    GdkScreen* screen = gdk_screen_get_default();
    // The matrix's translation is left out on purpose of the key: moving the origin, as scrolling
    // does, keeps the glyphs, while a change of scale or rotation discards them.
    const std::string key = std::string(name) + "|" + std::to_string(cairo_font_options_hash(options)) + "|" +
        std::to_string(screen ? gdk_screen_get_resolution(screen) : 0.0) + "|" + std::to_string(layoutResolution) +
        "|" + std::to_string(matrix.xx) + "," + std::to_string(matrix.xy) + "," + std::to_string(matrix.yx) + "," +
        std::to_string(matrix.yy) + "|" + std::to_string(cairo_surface_get_type(cairo_get_target(cairo)));
    g_free(name);
    cairo_font_options_destroy(options);
    return key;
}

bool ComposedText::Begin(cairo_t* cairo, PangoLayout* like)
{
    // Cleared first, so that after a refused Begin every Draw returns false instead of using the
    // previous target.
    cairo_ = nullptr;
    if (cairo == nullptr || like == nullptr)
        return false;
    cairo_ = cairo;
    std::string key = KeyOf(cairo, pango_layout_get_font_description(like),
                            pango_cairo_context_get_resolution(pango_layout_get_context(like)));
    // Same conditions as before: the glyphs stay valid and only the target has changed.
    if (key == madeFor_ && like_ != nullptr)
        return false;
    Forget();
    madeFor_ = std::move(key);
    // A copy of its own, so later changes to the caller's layout do not reach the measurements.
    like_ = pango_layout_copy(like);
    return true;
}

void ComposedText::Begin(cairo_t* cairo, const wxFont& font)
{
    cairo_ = nullptr;
    // Draw shows glyphs only, so an underline or strikethrough would be lost; such fonts leave no
    // target and Draw returns false.
    if (cairo == nullptr || !font.IsOk() || font.GetUnderlined() || font.GetStrikethrough())
        return;
    cairo_ = cairo;
    // The description points into this font, so the local must live until
    // pango_layout_set_font_description has made its own copy.
    const wxFont drawn = DrawnFont(font);
    const PangoFontDescription* description = drawn.GetNativeFontInfo()->description;
    // No layout exists yet whose resolution could be read, so that place in the key is always 0
    // here.
    std::string key = KeyOf(cairo, description, 0);
    if (key == madeFor_ && like_ != nullptr)
        return;
    Forget();
    madeFor_ = std::move(key);
    like_ = pango_cairo_create_layout(cairo);
    pango_layout_set_font_description(like_, description);
}

const ComposedText::Glyph& ComposedText::GlyphOf(unsigned char c)
{
    // The table has 128 entries; Draw checks the character range before it calls this.
    Glyph& glyph = glyphs_[c];
    if (glyph.state != 0)
        return glyph;
    // Marked unusable before the attempt, so each failure below is remembered and the character is
    // not laid out again until Forget.
    glyph.state = -1;
    PangoLayout* layout = pango_layout_copy(like_);
    const char text[2] = {static_cast<char>(c), 0};
    pango_layout_set_text(layout, text, 1);
    PangoGlyphItem* run = OnlyRun(layout);
    if (run != nullptr && run->glyphs->num_glyphs == 1 && run->item->analysis.font != nullptr) {
        PangoFont* font = run->item->analysis.font;
        const int baseline = pango_layout_get_baseline(layout);
        // The first usable character fixes the font and baseline. A later one that pango takes
        // from a fallback font stays at -1, because a glyph number has meaning only within its own
        // font.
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
    // The run and its glyph info die with the layout, which is why the numbers were copied out and
    // font_ holds its own reference.
    g_object_unref(layout);
    return glyph;
}

bool ComposedText::PairLaysOutAlone(unsigned char a, unsigned char b)
{
    // Both characters must already be in state 1, since the pair is compared with their stored
    // glyphs; Draw looks at each character before the pair that ends with it.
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
            // If a character is 7000 units wide alone but 6500 in the pair, the font kerns them
            // and the pair is refused. A ligature already failed above, as it does not give two
            // glyphs.
            same = same && info.glyph == alone.glyph && info.geometry.width == alone.width &&
                info.geometry.x_offset == alone.xOffset && info.geometry.y_offset == alone.yOffset;
        }
        pair = same ? 1 : -1;
    }
    g_object_unref(layout);
    return pair > 0;
}

bool ComposedText::Draw(const std::string& text, double x, double y, const wxRect* clip)
{
    if (cairo_ == nullptr || like_ == nullptr || text.empty())
        return false;
    cairo_t* cairo = cairo_;
    // The whole text is checked before anything is painted, so false leaves the target untouched.
    // For "1.25" this looks at four characters and the pairs "1.", ".2" and "25"; once they are
    // known, a new text made of them needs table lookups only.
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c > 0x7E || GlyphOf(c).state != 1)
            return false;
        if (i > 0 && !PairLaysOutAlone(static_cast<unsigned char>(text[i - 1]), c))
            return false;
    }
    if (glyphString_ == nullptr)
        glyphString_ = pango_glyph_string_new();
    const int n = static_cast<int>(text.size());
    pango_glyph_string_set_size(glyphString_, n);
    // The ink of all glyphs, from the start on the baseline (pango units).
    int left = 0, right = 0, top = 0, bottom = 0, advance = 0;
    for (int i = 0; i < n; ++i) {
        const Glyph& glyph = glyphs_[static_cast<unsigned char>(text[static_cast<std::size_t>(i)])];
        PangoGlyphInfo& info = glyphString_->glyphs[i];
        info.glyph = glyph.glyph;
        info.geometry.width = glyph.width;
        info.geometry.x_offset = glyph.xOffset;
        info.geometry.y_offset = glyph.yOffset;
        info.attr.is_cluster_start = 1;
        // One byte per glyph, so the byte offset of each cluster equals the glyph's index.
        glyphString_->log_clusters[i] = i;
        // Pango's y grows downwards, so ink above the baseline has a negative inkY. Two glyphs of
        // width 6144 with inkX 512 and inkWidth 5120 give left = 512 and right = 6144 + 512 + 5120
        // = 11776, which is 11.5 pixels at 1024 units each.
        const int inkX = advance + glyph.xOffset + glyph.inkX, inkY = glyph.yOffset + glyph.inkY;
        // The first glyph sets the bounds; starting from 0 would always count the origin as ink.
        left = i == 0 ? inkX : std::min(left, inkX);
        right = i == 0 ? inkX + glyph.inkWidth : std::max(right, inkX + glyph.inkWidth);
        top = i == 0 ? inkY : std::min(top, inkY);
        bottom = i == 0 ? inkY + glyph.inkHeight : std::max(bottom, inkY + glyph.inkHeight);
        advance += glyph.width;
    }
    // Where a layout puts its line: the baseline below the top left corner.
    const double baseline = y + static_cast<double>(baseline_) / PANGO_SCALE;
    // Antialiasing and hinting may put ink a little past its outline: two
    // pixels more on every side.
    const double margin = 2;
    // With x = 10 and left = 512, the left test is 10 + 0.5 - 2 = 8.5 >= clip->x.
    const bool inside = clip == nullptr ||
        (x + static_cast<double>(left) / PANGO_SCALE - margin >= clip->x &&
         x + static_cast<double>(right) / PANGO_SCALE + margin <= clip->x + clip->width &&
         baseline + static_cast<double>(top) / PANGO_SCALE - margin >= clip->y &&
         baseline + static_cast<double>(bottom) / PANGO_SCALE + margin <= clip->y + clip->height);
    // A null clip counts as inside, so clip is not dereferenced here without being set.
    if (!inside) {
        // Saving and restoring limits the clip to this one text.
        cairo_save(cairo);
        cairo_rectangle(cairo, clip->x, clip->y, clip->width, clip->height);
        cairo_clip(cairo);
    } else if (clip != nullptr) {
        ++unclipped_;
    }
    // The glyph string is shown from the current point on its baseline, not from its top left
    // corner.
    cairo_move_to(cairo, x, baseline);
    pango_cairo_show_glyph_string(cairo, font_, glyphString_);
    if (!inside)
        cairo_restore(cairo);
    ++composed_;
    return true;
}

} // namespace qvx::common
