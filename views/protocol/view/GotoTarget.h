#pragma once
// What the goto dialog's two entries ask for.

#include <cstdint>
#include <string_view>

namespace qvx::protocol {

struct GotoTarget {
    enum Kind { kNone = 0, kNumber = 1, kTime = 2 };
    Kind kind = kNone;
    std::int64_t number = 0; // 1-based telegram number
    std::int64_t ns = 0; // time since the record start
};

// byNumber: the number entry is the chosen one. The number is a decimal of up to
// 64 bits; the time takes a point or a comma as its decimal separator, whatever
// the locale, and becomes whole nanoseconds exactly. An empty or unreadable entry
// of the chosen kind is no target.
GotoTarget ReadGotoTarget(bool byNumber, std::string_view number, std::string_view seconds);

} // namespace qvx::protocol
