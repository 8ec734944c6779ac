/*
 * Gives a selection's start and end times in nanoseconds, widened for data frames by the character
 * length and half a bit.
 */
#include "views/data/core/SelectionRegion.h"

#include "views/data/core/Selection.h"

namespace qvx::app::dataview {

std::optional<RegionTimes> SelectionRegion(const Selection& selection, bool asDataFrame, std::int32_t bitrate,
                                           double characterSeconds)
{
    if (!selection.IsComplete())
        return std::nullopt;
    RegionTimes region;
    region.start = static_cast<std::int64_t>(selection.Start().Timestamp());
    region.end = static_cast<std::int64_t>(selection.End().Timestamp());
    if (!asDataFrame || bitrate <= 0)
        return region;
    const auto half = static_cast<std::int64_t>(0.5 / bitrate * 1e9);
    const auto character = characterSeconds > 0 ? static_cast<std::int64_t>(characterSeconds * 1e9) : 0;
    // At 9600 baud with 10-bit characters, half is 52083 and character 1041666, so the start moves
    // back 989583 ns and the end forward 52083 ns.
    region.start += half - character;
    if (region.start < 0)
        region.start = 0;
    region.end += half;
    return region;
}

} // namespace qvx::app::dataview
