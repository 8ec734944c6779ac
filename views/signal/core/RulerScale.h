#pragma once
// The time ruler's marks and the marker bar's handle rules, in wave-area
// pixels: labelled ticks every 100 pixels, small ones every 10, the part after
// the recorded data shaded.

#include <cstdint>
#include <vector>

namespace qvx::app::signal {

struct RulerTick {
    std::int32_t x = 0;
    std::int64_t time = 0;

    friend bool operator==(const RulerTick&, const RulerTick&) = default;
};

struct RulerMarks {
    std::int32_t shadeFrom = 0; // the recorded data ends here; held to the band
    std::vector<RulerTick> ticks; // labelled
    std::int32_t firstSmallTick = 0; // then every 10 pixels

    friend bool operator==(const RulerMarks&, const RulerMarks&) = default;
};

class RulerScale {
public:
    static constexpr std::int32_t kMajorSpacing = 100;
    static constexpr std::int32_t kMinorSpacing = 10;

    // start: time at pixel 0; end: the end of the recorded data.
    static RulerMarks Marks(std::int64_t start, std::int64_t end, std::int64_t nsPerPixel, std::int32_t width);
};

// The marker bar's position of a handle: unless unclamped, a negative pixel
// becomes 0 and one above width - 2 becomes the width.
std::int32_t MarkerPosition(std::int32_t px, std::int32_t width, bool unclamped);
// The handle a press at x grabs (cursor 1 first): 0, 1, or -1 for none.
int MarkerHandleAt(std::int32_t x, const std::int32_t positions[2], std::int32_t width);
// A drag reaches x only within 0 <= x < width - 2.
bool MarkerDragReaches(std::int32_t x, std::int32_t width);

} // namespace qvx::app::signal
