#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class wxPoint;
class wxSize;
class wxString;

namespace qvx::common {

struct GeometryRect {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;

    friend bool operator==(const GeometryRect&, const GeometryRect&) = default;
};

// A window placement "WxH+X+Y" (the -g option of every viewer). The parsing is
// headless; the forms that need the display or the toolkit's point and size live in
// the GUI library (qvxcommon_gui).
class WindowGeometry {
public:
    WindowGeometry() = default;
    WindowGeometry(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height);
    WindowGeometry(const wxPoint& position, const wxSize& size);

    // The whole text must be "WxH+X+Y" with unsigned decimals that fit in 32 bits.
    static bool FromText(std::string_view text, GeometryRect& out);
    // x < 0 -> 0, y < 0 -> 0, x > W -> W - 60, y > H -> H - 60, width > W -> W, height > H -> H.
    static GeometryRect ClampToSize(GeometryRect r, std::int32_t displayWidth, std::int32_t displayHeight);
    static GeometryRect ClampToDisplay(const GeometryRect& r);

    // Parses and clamps; valid only when the text parsed (else an empty rectangle).
    bool FromArgument(std::string_view text, std::int32_t displayWidth, std::int32_t displayHeight);
    bool FromArgument(const wxString& text);

    bool IsValid() const { return valid_; }
    const GeometryRect& Rect() const { return rect_; }
    std::string ToText() const;
    wxPoint Position() const;
    wxSize Size() const;

private:
    bool valid_ = false;
    GeometryRect rect_;
};

} // namespace qvx::common
