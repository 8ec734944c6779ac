#pragma once

#include <algorithm>
#include <cstdint>

namespace qvx::app::sw {

// Plain canvas geometry in pixels, so that the circuit model needs no GUI library.
struct Point {
    std::int32_t x = 0;
    std::int32_t y = 0;

    friend bool operator==(const Point&, const Point&) = default;
    friend Point operator+(Point a, Point b) { return {a.x + b.x, a.y + b.y}; }
    friend Point operator-(Point a, Point b) { return {a.x - b.x, a.y - b.y}; }
};

struct Size {
    std::int32_t width = 0;
    std::int32_t height = 0;

    friend bool operator==(const Size&, const Size&) = default;
};

// A rectangle holds its left and top edge but not its right and bottom edge.
struct Rect {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;

    friend bool operator==(const Rect&, const Rect&) = default;

    bool Contains(Point p) const { return p.x >= x && p.y >= y && p.x < x + width && p.y < y + height; }
    bool IsEmpty() const { return width <= 0 || height <= 0; }

    // The smallest rectangle that holds both; an empty one adds nothing.
    Rect Union(const Rect& other) const
    {
        if (other.IsEmpty())
            return *this;
        if (IsEmpty())
            return other;
        const std::int32_t left = std::min(x, other.x);
        const std::int32_t top = std::min(y, other.y);
        const std::int32_t right = std::max(x + width, other.x + other.width);
        const std::int32_t bottom = std::max(y + height, other.y + other.height);
        return {left, top, right - left, bottom - top};
    }

    // The rectangle spanned by two corners in any order.
    static Rect FromCorners(Point a, Point b)
    {
        return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x) - std::min(a.x, b.x),
                std::max(a.y, b.y) - std::min(a.y, b.y)};
    }
};

// An RGB colour of the part tables; the canvas turns it into the toolkit's colour.
struct Rgb {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;

    friend bool operator==(const Rgb&, const Rgb&) = default;
};

} // namespace qvx::app::sw
