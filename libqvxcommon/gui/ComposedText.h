#pragma once
// Short texts drawn from the glyphs of their characters, as a pango layout of
// the whole text would draw them, but without laying each text out anew:
// times and numbers are new texts on every render, and laying out
// (itemizing, shaping) is most of what drawing one costs.
//
//   ComposedText composer;
//   each render:  composer.Begin(cairo, font);
//   each text:    if (!composer.Draw("1.25ms", x, y))
//                     gc->DrawText(...);   // a text the font does not lay out glyph by glyph

#include <wx/font.h>
#include <wx/gdicmn.h>

#include <cstdint>
#include <string>

typedef struct _cairo cairo_t;
typedef struct _PangoLayout PangoLayout;
typedef struct _PangoFont PangoFont;
typedef struct _PangoGlyphString PangoGlyphString;
typedef struct _PangoFontDescription PangoFontDescription;

namespace qvx::common {

// The toolkit scales the fonts it draws with by the screen's resolution over
// 96 (the desktop's font scaling): `font` as the toolkit draws it.
wxFont DrawnFont(const wxFont& font);

class ComposedText {
public:
    ComposedText() = default;
    ~ComposedText();
    ComposedText(const ComposedText&) = delete;
    ComposedText& operator=(const ComposedText&) = delete;

    // The texts until the next Begin go onto `cairo` (null: none) in `font`.
    void Begin(cairo_t* cairo, const wxFont& font);
    // The same, laid out as `like` lays out its text (its font); true when
    // what was known of the glyphs was forgotten, as `like` lays out for
    // another font, resolution, transformation, font options or kind of target.
    bool Begin(cairo_t* cairo, PangoLayout* like);
    // Draws `text` with its top left corner at (x, y), in the cairo
    // context's current source, as the toolkit's text drawing would; false
    // (nothing drawn) unless the font lays the text out as its characters one
    // after the other: plain ASCII, each character one glyph of one font, and
    // no pair of them that the font moves closer or joins (kerning, ligatures).
    // With `clip`: drawn inside it, clipped to it only when the glyphs' ink
    // might reach out of it (a clip costs more than the glyphs of a short text).
    bool Draw(const std::string& text, double x, double y, const wxRect* clip = nullptr);
    // The layout the texts are laid out like (null before a Begin with a font).
    PangoLayout* Like() const { return like_; }
    // Texts drawn from glyphs so far.
    std::uint64_t Composed() const { return composed_; }
    // Of them, drawn inside their clip without clipping.
    std::uint64_t Unclipped() const { return unclipped_; }

private:
    struct Glyph {
        int state = 0; // 0 not looked at, 1 usable, -1 not
        unsigned int glyph = 0;
        int width = 0, xOffset = 0, yOffset = 0;
        // Its ink from its origin on the baseline (pango units).
        int inkX = 0, inkY = 0, inkWidth = 0, inkHeight = 0;
    };
    static std::string KeyOf(cairo_t* cairo, const PangoFontDescription* description, double layoutResolution);
    void Forget();
    const Glyph& GlyphOf(unsigned char c);
    bool PairLaysOutAlone(unsigned char a, unsigned char b);

    cairo_t* cairo_ = nullptr;
    std::string madeFor_;
    PangoLayout* like_ = nullptr;
    // The glyphs of the ASCII characters, the one font they all come from and
    // the baseline of its lines; each pair of characters, 0 not looked at,
    // 1 laid out as the two alone, -1 not.
    Glyph glyphs_[128];
    PangoFont* font_ = nullptr;
    int baseline_ = 0;
    signed char pairs_[128][128] = {};
    PangoGlyphString* glyphString_ = nullptr;
    std::uint64_t composed_ = 0;
    std::uint64_t unclipped_ = 0;
};

} // namespace qvx::common
