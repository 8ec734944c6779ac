#pragma once

#include "libqvxcommon/core/LogEvent.h"

#include <cstdint>
#include <string>

namespace qvx::app {

using qvx::common::LogEvent;

// Event selection bits: lines 1-8, data of input A, data of input B.
inline constexpr int32_t kPassLines = 0xFF;
inline constexpr int32_t kPassDataA = 0x100;
inline constexpr int32_t kPassDataB = 0x200;

// A range of time (kind 1, nanoseconds) or event numbers (kind 2); kind 0 none.
struct PassRange {
    int32_t kind = 0;
    double from = 0.0;
    double to = 0.0;
};

// "1,3,..." -> the bits of lines 1 to 8; other numbers are ignored.
int32_t ParseSignalList(const std::string& text);

// "from,to": stored into range with the kind only when from < to.
void ParseRange(const std::string& text, int32_t kind, PassRange& range);

// The filter state while events flow.
class PassFilter {
public:
    PassFilter(int32_t mask, const PassRange& range);

    // Classifies the event against the previous one (any type), keeps it as
    // the previous one and says whether it passes.
    bool Pass(const LogEvent& event);
    // The event as written: without a data bit in the mask the unselected lines read as 0.
    LogEvent Output(const LogEvent& event) const;
    // With a data bit in the mask every passed event is written as it is.
    bool WritesUnchanged() const { return mask_ > kPassLines; }

private:
    int32_t mask_;
    int32_t kind_;
    int64_t from_ = 0;
    int64_t to_ = 0;
    // The line bytes of the previous event (any type): all a line-state class needs.
    uint8_t previousLogic_ = 0;
    uint8_t previousValid_ = 0;
};

} // namespace qvx::app
