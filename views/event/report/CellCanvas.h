#pragma once

#include <wx/colour.h>
#include <wx/dc.h>
#include <wx/font.h>
#include <wx/gdicmn.h>

#include <string>

typedef struct _cairo cairo_t;
typedef struct _PangoLayout PangoLayout;

namespace qvx::app::eventview {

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
    explicit CellCanvas(wxDC& dc);
    ~CellCanvas();
    CellCanvas(const CellCanvas&) = delete;
    CellCanvas& operator=(const CellCanvas&) = delete;

    // Everything drawn until the matching Unclip stays inside `rect`.
    void ClipTo(const wxRect& rect);
    void Unclip();
    // UTF-8 text with its top left corner at (x, y), in the context's font.
    void Text(const std::string& text, int x, int y, const wxColour& colour);
    // A straight line with a solid, round-capped pen of `width` pixels (even:
    // the toolkit puts such lines on the pixel grid as they are).
    void Line(int x1, int y1, int x2, int y2, const wxColour& colour, int width);

private:
    wxDC& dc_;
    cairo_t* cairo_ = nullptr;
    PangoLayout* layout_ = nullptr;
};

} // namespace qvx::app::eventview
