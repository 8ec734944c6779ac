#pragma once

#include "libqvxcommon/core/WclString.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace qvx::common {

// A named time range of a record (536 bytes, part of the shared block and copied as
// plain bytes). Constructing one writes nothing; Clear() or Region{} gives a cleared one.
class Region {
public:
    Region() = default;

    void Clear() { std::memset(static_cast<void*>(this), 0, sizeof(Region)); }

    void Set(std::int64_t start, std::int64_t end, std::uint8_t visible)
    {
        start_ = start;
        end_ = end;
        visible_ = visible;
        defined_ = 1;
    }
    void SetDefined(std::uint8_t defined) { defined_ = defined; }
    void SetVisible(std::uint8_t visible) { visible_ = visible; }
    bool IsDefined() const { return defined_ != 0; }
    bool IsVisible() const { return visible_ != 0; }

    std::int64_t Start() const { return start_; }
    std::int64_t End() const { return end_; }

    std::string_view Name() const { return name_.View(); }
    wxString NameWx() const;

    // A name with "," or a line break could not be read back from a record header,
    // so it is refused (false, name unchanged). A name of 255 bytes or more throws
    // std::out_of_range("WclString: Out of range").
    bool SetName(const TextArg& name);
    static bool IsStorableName(std::string_view name);

    bool Contains(std::int64_t t) const { return IsDefined() && start_ <= t && t <= end_; }
    bool ContainsVisible(std::int64_t t) const { return Contains(t) && IsVisible(); }

private:
    std::int64_t start_;
    std::int64_t end_;
    std::uint8_t defined_;
    std::uint8_t visible_;
    WclString name_;
    [[maybe_unused]] std::uint8_t unused_[6];

    friend struct RegionLayout;
};

struct RegionLayout {
    static_assert(sizeof(Region) == 536);
    static_assert(offsetof(Region, start_) == 0);
    static_assert(offsetof(Region, end_) == 8);
    static_assert(offsetof(Region, defined_) == 16);
    static_assert(offsetof(Region, visible_) == 17);
    static_assert(offsetof(Region, name_) == 18);
    static_assert(offsetof(Region, unused_) == 530);
};

} // namespace qvx::common
