#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qvx::app {

// How strictly an item of a signal-line list is read.
enum class SignalListRule {
    // The item is a decimal number and nothing else, a leading "+" allowed
    // ("3x" names no line): the recorder's -l and LOGGING_SIGNALS.
    WholeNumber,
    // The item's leading digits count, the rest is not looked at ("3x" is 3):
    // the filter's --pass-signals and PASS_SIGNALS.
    LeadingDigits,
};

struct SignalList {
    std::uint8_t lines = 0; // bit n-1 for line n
    // The items that named no line 1..8, in order; empty items are not listed.
    std::vector<std::string> ignored;
};

// A comma-separated list of the line numbers 1..8 ("2,3"); items that name no
// such line are skipped, so an empty text gives no line.
SignalList ParseSignalList(std::string_view text, SignalListRule rule);

} // namespace qvx::app
