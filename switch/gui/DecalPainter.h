#pragma once

#include "switch/model/PartDecal.h"

#include <wx/dc.h>

namespace qvx::app::sw {

// Draws one part of the circuit into a drawing context at circuit coordinates:
// the body by type and orientation, the hot spots of free connectors, the
// selection frame and the wires that leave the part. The model says what to
// draw; this is the only place that knows how it looks.
void DrawDecal(wxDC& dc, const wxPartDecal& part);

// A wire stub from `from` to `to`, with an arrowhead at `to` while arrows are shown.
void DrawSegment(wxDC& dc, wxPoint from, wxPoint to);

// The text measurer of the toolkit's sans-serif font, for the text parts and balloons.
void InstallToolkitTextMeasurer();

} // namespace qvx::app::sw
