#pragma once
// The five fields of the signal view's status bar: "t0: " and the window
// start, "dt: " and the width of ten columns, "c1: " and "c2: " and the
// cursors, then their difference ("c2-c1: ...") or, as a bit rate, the
// inverse of their distance ("9599.97 bps", "?" for equal cursors).

#include <cstdint>
#include <string>

namespace qvx::app::signal {

struct StatusFields {
    std::string text[5];
};

// `bps` is the unit of a bit rate (translated by the caller).
StatusFields MakeStatusFields(std::int64_t start, std::int64_t timeBase, std::int64_t cursor1, std::int64_t cursor2,
                              bool differenceAsBitRate, const std::string& bps);

// The duration as the view writes times: 1.5s, 2.5ms, 1.05us, 999ns, with a
// minus before a negative one and never before zero ("0ns"). Every digit of
// the unit shown is written, so a nonzero duration never reads as zero.
std::string DurationText(std::int64_t ns);

} // namespace qvx::app::signal
