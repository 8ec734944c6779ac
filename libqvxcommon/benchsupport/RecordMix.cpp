/*
 * Turns a mix text into shares and generates a repeatable event sequence from them. The
 * generator's state is its event count, its line byte and one credit per kind, so equal mixes give
 * equal sequences.
 */
#include "libqvxcommon/benchsupport/RecordMix.h"

#include <charconv>

namespace qvx::bench {

bool ParseRecordMix(std::string_view text, RecordMix& mix)
{
    // Filled aside and copied at the end, so a rejected text leaves the caller's mix untouched.
    // The step time is carried over, since the text cannot set it.
    RecordMix parsed{0, 0, 0, mix.stepNs};
    while (!text.empty()) {
        const std::size_t comma = text.find(',');
        const std::string_view part = text.substr(0, comma);
        if (part.size() < 2)
            return false;
        unsigned value = 0;
        const auto [end, error] = std::from_chars(part.data() + 1, part.data() + part.size(), value);
        // The number must reach the end of the part: "A45x" is refused.
        if (error != std::errc() || end != part.data() + part.size())
            return false;
        switch (part[0]) {
            case 'A': parsed.dataA = value; break;
            case 'B': parsed.dataB = value; break;
            case 'L': parsed.lineStates = value; break;
            default: return false;
        }
        text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
    }
    if (parsed.dataA + parsed.dataB + parsed.lineStates == 0)
        return false;
    mix = parsed;
    return true;
}

RecordGenerator::RecordGenerator(const RecordMix& mix)
    : mix_(mix), total_(mix.dataA + mix.dataB + mix.lineStates == 0 ? 1 : mix.dataA + mix.dataB + mix.lineStates)
{
}

qvx::common::LogEvent RecordGenerator::Next()
{
    qvx::common::LogEvent e;
    // The kinds interleave as evenly as their shares allow (a smooth weighted
    // round robin): A, B, A, B, ... with a line state every tenth event for the default mix.
    const unsigned shares[3] = {mix_.dataA, mix_.dataB, mix_.lineStates};
    // Each kind gains its share, the richest is chosen and pays the total, so the credits sum to 0
    // again. With 45, 45, 10 the first event is A, leaving -55, 45, 10; then B, leaving -10, -10,
    // 20. The fifth is the first line state. A tie goes to the earlier kind.
    int chosen = 0;
    for (int k = 0; k < 3; ++k) {
        credits_[k] += shares[k];
        if (credits_[k] > credits_[chosen])
            chosen = k;
    }
    credits_[chosen] -= total_;
    static const std::uint8_t kTypes[3] = {qvx::common::EventDataA, qvx::common::EventDataB,
                                           qvx::common::EventLineState};
    const std::uint8_t type = kTypes[chosen];
    e.SetType(type);
    e.SetTimestamp(mix_.stepNs * n_);
    if (type == qvx::common::EventLineState)
        lines_ = static_cast<std::uint8_t>(lines_ + 1);
    else
        e.SetData(static_cast<std::uint16_t>(n_ & 0xFF));
    // Data events repeat the byte set by the latest line state; it wraps from 255 to 0.
    e.SetLogicState(lines_);
    e.SetValidState(0x0F);
    e.SetNumber(static_cast<std::uint32_t>(n_));
    ++n_;
    return e;
}

} // namespace qvx::bench
