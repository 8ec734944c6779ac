// Window geometry options ("-g WxH+X+Y") from command lines and stored view arguments.
#include "libqvxcommon/core/WindowGeometry.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

using qvx::common::GeometryRect;
using qvx::common::WindowGeometry;

// Anything that fails to parse ends the run early, so the checks below see only accepted
// rectangles.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    GeometryRect rect;
    if (!WindowGeometry::FromText(text, rect))
        return 0;
    if (rect.x < 0 || rect.y < 0 || rect.width < 0 || rect.height < 0)
        std::abort();
    // The accepted rectangle, written out and parsed again, must come back equal.
    const WindowGeometry geometry(rect.x, rect.y, rect.width, rect.height);
    GeometryRect again;
    if (!WindowGeometry::FromText(geometry.ToText(), again) || !(again == rect))
        std::abort();
    WindowGeometry clamped;
    // The same text parsed above, so it must be accepted here too; the next check then holds width
    // and x to 1920 and height to 1080.
    if (!clamped.FromArgument(text, 1920, 1080))
        std::abort();
    if (clamped.Rect().width > 1920 || clamped.Rect().height > 1080 || clamped.Rect().x > 1920)
        std::abort();
    return 0;
}
