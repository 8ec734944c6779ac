#pragma once
// Straight-line shapes for the drawn pictures (DrawTransparentBitmap): the tool
// glyphs, palette items and page pictures list their corners.

#include <wx/geometry.h>

#include <initializer_list>

class wxGraphicsContext;

namespace qvx::common {

// The closed polygon through the points: filled with the context's brush, then
// outlined with its pen (the closing edge too).
void DrawPolygon(wxGraphicsContext& gc, std::initializer_list<wxPoint2DDouble> points);

// The open line through the points, with the context's pen.
void StrokePolyline(wxGraphicsContext& gc, std::initializer_list<wxPoint2DDouble> points);

} // namespace qvx::common
