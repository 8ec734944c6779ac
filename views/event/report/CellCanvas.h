#pragma once

#include "libqvxcommon/gui/ComposedText.h"

#include <wx/colour.h>
#include <wx/dc.h>
#include <wx/font.h>
#include <wx/gdicmn.h>

#include <cstdint>
#include <string>
#include <unordered_map>

typedef struct _cairo cairo_t;
typedef struct _PangoLayout PangoLayout;

namespace qvx::app::eventview {

// The texts that come again and again (times between rows, data bytes), laid
// out once and kept across renders, as long as they would be laid out the
// same: for one font, one resolution and one kind of drawing target. The
// most recent texts are kept: the older half goes when there are too many.
class TextLayouts {
public:
    static constexpr std::size_t kKept = 1024;

    TextLayouts() = default;
    ~TextLayouts();
    TextLayouts(const TextLayouts&) = delete;
    TextLayouts& operator=(const TextLayouts&) = delete;

    // For the layouts made alike to `like` (drawing on `cairo`): forgets them
    // all when they were made for anything else.
    void Use(cairo_t* cairo, PangoLayout* like);
    // The layout of `text`, made when there is none yet.
    PangoLayout* Get(const std::string& text);
    // Draws `text` with its top left corner at the current point from the
    // glyphs of its characters, as its layout would draw it; false (nothing
    // drawn) unless the font lays the text out as its characters one after
    // the other: plain ASCII, each character one glyph of one font, and no
    // pair of them that the font moves closer or joins (kerning, ligatures).
    // Numbers and times are such texts in the usual fonts; their layouts
    // would otherwise be made anew for every row.
    // With `clip`: drawn inside it, clipped to it only when the glyphs' ink
    // might reach out of it (a clip costs more than the glyphs of a short text).
    bool DrawComposed(cairo_t* cairo, const std::string& text, const wxRect* clip = nullptr);
    std::uint64_t Made() const { return made_; }
    std::uint64_t Composed() const { return composer_.Composed(); }
    // Composed texts drawn inside their clip without clipping.
    std::uint64_t Unclipped() const { return composer_.Unclipped(); }

private:
    void Forget();

    // The texts drawn from their glyphs (qvx::common::ComposedText); its
    // layout is the one the kept layouts are copied from.
    qvx::common::ComposedText composer_;
    std::unordered_map<std::string, PangoLayout*> recent_, older_;
    std::uint64_t made_ = 0;
};

// Draws the texts, clips and lines of the event rows straight on the cairo
// context behind a drawing context, with the calls the toolkit itself makes
// for them, so the pixels are the same; but without what the toolkit makes
// anew for every call (a pango layout and a font object for each text, which
// it also measures; a path and a reset of pen and brush for each clip). A
// page of the list draws some hundred texts and three hundred clips.
//
// One canvas serves one render: the drawing context's font, origin and
// clipping must stay as they are while it lives. A context without a cairo
// context behind it is drawn on through its own calls.
class CellCanvas {
public:
    // `layouts`, when given, keeps the texts drawn with `repeats` set.
    explicit CellCanvas(wxDC& dc, TextLayouts* layouts = nullptr);
    // For clips and lines alone: its texts are drawn through the context.
    struct LinesOnly {};
    CellCanvas(wxDC& dc, LinesOnly);
    ~CellCanvas();
    CellCanvas(const CellCanvas&) = delete;
    CellCanvas& operator=(const CellCanvas&) = delete;

    // Everything drawn until the matching Unclip stays inside `rect`.
    void ClipTo(const wxRect& rect);
    void Unclip();
    // UTF-8 text with its top left corner at (x, y), in the context's font.
    // `repeats`: a text that is likely to be drawn again (kept laid out).
    // `clip`: nothing drawn outside it (as within ClipTo and Unclip).
    void Text(const std::string& text, int x, int y, const wxColour& colour, bool repeats = false,
              const wxRect* clip = nullptr);
    // A straight line with a solid, round-capped pen of `width` pixels, the
    // toolkit's pixels (an odd width is centred on the pixels).
    void Line(int x1, int y1, int x2, int y2, const wxColour& colour, int width);
    // The rectangle filled with `colour`, as the toolkit fills it with a
    // brush and no pen.
    void Fill(const wxRect& rect, const wxColour& colour);
    // A vertical line of an even `width` from y1 down to y2 that the clip cuts
    // at both ends (its caps are not seen): the same pixels as Line, filled
    // as the rectangle they are.
    void ClippedVerticalLine(int x, int y1, int y2, const wxColour& colour, int width);

private:
    wxDC& dc_;
    cairo_t* cairo_ = nullptr;
    PangoLayout* layout_ = nullptr;
    TextLayouts* layouts_ = nullptr;
};

} // namespace qvx::app::eventview
