#pragma once

#include "views/event/core/EventCells.h"

#include <wx/bitmap.h>

#include <array>

namespace qvx::app::eventview {

// The nine pictures of the "Type" column (EventIcon order), drawn by the
// program with transparency: 16 x 16, the time marker's 15 x 15.
const std::array<wxBitmap, EventIconCount>& EventIconBitmaps();

} // namespace qvx::app::eventview
