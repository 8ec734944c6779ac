#pragma once

#include "libqvxcommon/core/LogEvent.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qvx::app::dataview {

// A colour as the dump's cells and the rule texts carry it, without the GUI
// library's colour class, so the rules and the cell model stay headless.
struct Rgb {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;

    friend bool operator==(const Rgb&, const Rgb&) = default;
};

// Marks byte values in the dump: an inclusive range of 9-bit values on input
// A, B or both, with the colour of a bar along the bottom of the cell.
struct ColourRule {
    static constexpr int kSourceA = 0;
    static constexpr int kSourceB = 1;
    static constexpr int kSourceBoth = 2;
    static constexpr int kMaxValue = 511;

    bool enabled = false;
    int source = kSourceA;
    int from = 0;
    int to = 0;
    Rgb colour;

    // Enabled and from <= value <= to: the colour goes to `out`.
    bool Matches(unsigned value, Rgb& out) const;
    // Applies to an event of this type (0 A, 1 B).
    bool AppliesTo(std::uint8_t type) const { return source == kSourceBoth || source == type; }

    // "enabled,source,from,to,#RRGGBB" appended to `text`.
    void ToText(std::string& text) const;
    // Fills `rule` from a text form: each field that reads, and lies in its
    // range (source 0..2, values 0..511), replaces the rule's value; a missing
    // field or one that does not read keeps it. The colour reads as "#RRGGBB"
    // or "rgb(r,g,b)".
    static void FromText(std::string_view text, ColourRule& rule);

    friend bool operator==(const ColourRule&, const ColourRule&) = default;
};

inline constexpr int kColourRuleCount = 4;
using ColourRules = std::array<ColourRule, kColourRuleCount>;

// The marker colour of a data event: the colour of the first enabled rule, in
// the order 0..3, that applies to its input and holds its 9-bit value.
std::optional<Rgb> RuleColour(const ColourRules& rules, const qvx::common::LogEvent& event);

// The four rules as stored in the view's arguments: their text forms joined by ";".
std::string ColourRulesText(const ColourRules& rules);
// The stored form back: the first four items, split at ";" (an empty item
// counts), go to rules 0..3; a rule without an item keeps its value. One
// scratch rule, a default rule at the start, takes each item in turn, so a
// field that an item lacks keeps the value of the item before.
void LoadColourRulesText(std::string_view text, ColourRules& rules);

// "#RRGGBB" or "rgb(r,g,b)" (blanks allowed, case ignored).
std::optional<Rgb> ParseColourText(std::string_view text);

} // namespace qvx::app::dataview
