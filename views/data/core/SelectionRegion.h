#pragma once

#include <cstdint>
#include <optional>

namespace qvx::app::dataview {

class Selection;

struct RegionTimes {
    std::int64_t start = 0;
    std::int64_t end = 0;
};

// The region that "Copy selection to region" hands to the server: the times
// of the selection's ends. As a data frame, the start moves back by one
// character less half a bit and the end forward by half a bit, so the region
// covers the characters' frames on the line; the start never goes below 0,
// and without a bit rate both corrections are 0. Nothing for an incomplete
// selection.
std::optional<RegionTimes> SelectionRegion(const Selection& selection, bool asDataFrame, std::int32_t bitrate,
                                           double characterSeconds);

} // namespace qvx::app::dataview
