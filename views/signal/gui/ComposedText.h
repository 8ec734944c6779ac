#pragma once
// Short texts drawn from the glyphs of their characters, as a pango layout of
// the whole text would draw them, but without laying each text out anew: the
// time ruler's labels are new times whenever the window moves, and laying
// out (itemizing, shaping) is most of what drawing a label costs.
//
//   ComposedText composer;
//   each render:  composer.Begin(cairo, font);
//   each text:    if (!composer.Draw("1.25ms", x, y))
//                     gc->DrawText(...);   // a text the font does not lay out glyph by glyph

#include <wx/font.h>

#include <cstdint>
#include <string>

typedef struct _cairo cairo_t;
typedef struct _PangoLayout PangoLayout;
typedef struct _PangoFont PangoFont;
typedef struct _PangoGlyphString PangoGlyphString;

namespace qvx::app::signal {

class ComposedText {
public:
    ComposedText() = default;
    ~ComposedText();
    ComposedText(const ComposedText&) = delete;
    ComposedText& operator=(const ComposedText&) = delete;

    // The texts until the next Begin go onto `cairo` (null: none) in `font`.
    void Begin(cairo_t* cairo, const wxFont& font);
    // Draws `text` with its top left corner at (x, y), in the cairo
    // context's current source, as the toolkit's text drawing would; false
    // (nothing drawn) unless the font lays the text out as its characters one
    // after the other: plain ASCII, each character one glyph of one font, and
    // no pair of them that the font moves closer or joins (kerning, ligatures).
    bool Draw(const std::string& text, double x, double y);
    // Texts drawn from glyphs so far.
    std::uint64_t Composed() const { return composed_; }

private:
    struct Glyph {
        int state = 0; // 0 not looked at, 1 usable, -1 not
        unsigned int glyph = 0;
        int width = 0, xOffset = 0, yOffset = 0;
    };
    // Starts again when the font, or the resolution, transformation, font
    // options or kind of target pango lays out for, changed.
    void Use(cairo_t* cairo, const wxFont& font);
    void Forget();
    const Glyph& GlyphOf(unsigned char c);
    bool PairLaysOutAlone(unsigned char a, unsigned char b);

    cairo_t* cairo_ = nullptr;
    std::string madeFor_;
    PangoLayout* like_ = nullptr;
    Glyph glyphs_[128];
    PangoFont* font_ = nullptr; // the one font the glyphs come from
    int baseline_ = 0;
    signed char pairs_[128][128] = {}; // 0 not looked at, 1 laid out as the two alone, -1 not
    PangoGlyphString* glyphString_ = nullptr;
    std::uint64_t composed_ = 0;
};

} // namespace qvx::app::signal
