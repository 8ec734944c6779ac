#pragma once
// Small records and template runs for the protocol view's tests.

#include "libqvxcommon/core/LogEvent.h"
#include "views/protocol/core/EventSource.h"
#include "views/protocol/core/SequenceList.h"
#include "views/protocol/core/TemplateBox.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qvx::protocol::testing {

using qvx::common::LogEvent;

// Events numbered by their position: 'A'/'B' data bytes at the given times (ns).
struct Byte {
    char input; // 'A', 'B', or 'L' for a line-state event (value: valid << 8 | logic)
    std::uint64_t ns;
    std::uint16_t value;
    std::uint16_t error = 0;
};
std::vector<LogEvent> MakeEvents(const std::vector<Byte>& bytes);
// The text as data bytes of one input, one every step ns from start.
std::vector<Byte> TextBytes(char input, const std::string& text, std::uint64_t start, std::uint64_t step);

// Splits all events with the template; the error handler's texts are collected.
struct SplitOutcome {
    bool loaded = false;
    std::string loadError;
    SequenceList list;
    std::vector<std::string> errors;
};
SplitOutcome SplitAll(EventSource& events, const std::string& templateText, int viewMask = 2);

// Renders telegram number (1-based) of the list with the template; boxes or the error.
struct RenderOutcome {
    bool ok = false;
    std::string error;
    BoxList boxes;
};
RenderOutcome RenderTelegram(EventSource& events, const SequenceList& list, std::size_t number,
                             const std::string& templateText, double characterTime = 0);

// The texts of the boxes joined by "|".
std::string BoxTexts(const BoxList& boxes);

// The data folder's shipped template.
std::string ShippedTemplate(const std::string& name);

} // namespace qvx::protocol::testing
