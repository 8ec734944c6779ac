#pragma once

#include <wx/bitmap.h>

namespace qvx::app::sw {

// The three settings-page pictures (the signal view's pages use the same ones);
// the null bitmap for any other index.
wxBitmap SwitchSettingsPageBitmap(int index);

} // namespace qvx::app::sw
