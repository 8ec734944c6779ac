#pragma once

#include "libqvxcommon/core/LogEvent.h"

#include <cstdint>
#include <string>

namespace qvx::app {

// The gaps of a recording: where the analyzer's buffer overflowed and data
// was lost. The analyzer marks each with two gap events: a start (data 0) and
// an end (data not 0, after the time it lost). The recording itself goes on,
// so the recorder still ends with 0, but it says what is missing.
class GapTally {
public:
    struct Gap {
        std::uint64_t startNs = 0;
        std::uint64_t lengthNs = 0;
    };

    // Takes every event written, in order; true when the event ended a gap
    // (Last() then gives it).
    bool Take(const common::LogEvent& event);

    std::uint64_t Count() const { return count_; }
    // The record time the gaps cover; one still open runs to the last event.
    std::uint64_t CoveredNs() const;
    const Gap& Last() const { return last_; }

    // "gap at 1.25s: 250ms without data", for -v as each gap ends.
    static std::string GapText(const Gap& gap);
    // The line at the end of the recording; empty without gaps.
    std::string SummaryText() const;

private:
    bool open_ = false;
    std::uint64_t openSinceNs_ = 0;
    std::uint64_t lastNs_ = 0;
    std::uint64_t closedNs_ = 0; // covered by the gaps that ended
    std::uint64_t count_ = 0;
    Gap last_;
};

} // namespace qvx::app
