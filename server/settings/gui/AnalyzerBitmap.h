#pragma once

#include <wx/bitmap.h>

namespace qvx::app {

// Number and edge length of the analyzer's page pictures.
constexpr int AnalyzerBitmapCount = 7;
constexpr int AnalyzerBitmapSize = 48;

// The pictures of the settings dialog's page bar, which the protocol scan
// dialogs show in their header too: 0 transmission (radio waves), 1 signals
// (pulse trace and switch), 2 record (clapperboard with loop arrows),
// 3 general (spanner and screwdriver), 4 wiring (network tree on a box),
// 5 autosave (drive with a green down arrow), 6 tuning (gears). A fresh
// 48 x 48 bitmap with alpha per call; any other index gives a null bitmap.
wxBitmap GetAnalyzerBitmap(int index);

} // namespace qvx::app
