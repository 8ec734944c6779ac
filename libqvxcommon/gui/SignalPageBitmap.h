#pragma once

#include <wx/bitmap.h>

namespace qvx::app::signal {

// Edge length of the signal view's settings page pictures.
constexpr int kSignalPageBitmapSize = 48;

// The pictures of the signal view's settings pages, which the switch editor's
// settings dialog shows too: 0 a trace between two cursors on a time ruler
// (in the image list, shown by no page), 1 "Effects" (three overlapping
// translucent panes), 2 "Signals" (three square-wave traces on paper). A fresh
// 48 x 48 bitmap with alpha per call; any other kind gives a null bitmap.
wxBitmap SignalSettingsPageBitmap(int kind);

} // namespace qvx::app::signal
