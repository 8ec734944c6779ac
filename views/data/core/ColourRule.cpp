/*
 * Decides which marker colour a received value gets and converts the rules to and from their
 * stored text. RuleColour tries the rules in order against an event. ColourRulesText joins what
 * ToText writes; LoadColourRulesText splits such a text and hands each item to FromText, which
 * passes the colour part to ParseColourText. Reading is lenient by field: one that does not read
 * leaves the earlier value in place.
 */
#include "views/data/core/ColourRule.h"

#include "libqvxcommon/core/NumberText.h"

#include <cctype>
#include <cstdio>
#include <vector>

namespace qvx::app::dataview {

namespace {

// The items are views into the caller's text, so they must not outlive it. An empty text gives one
// empty item, and a trailing separator gives an empty last item.
std::vector<std::string_view> Split(std::string_view text, char separator)
{
    std::vector<std::string_view> items;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(separator, start);
        items.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos)
            return items;
        start = end + 1;
    }
}

std::string_view Trim(std::string_view text)
{
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

std::optional<int> ReadInRange(std::string_view text, int low, int high)
{
    const auto value = qvx::common::ParseDecimal(Trim(text));
    // The range is checked before the cast to int, so narrowing cannot change an accepted value.
    if (!value || *value < low || *value > high)
        return std::nullopt;
    return static_cast<int>(*value);
}

} // namespace

bool ColourRule::Matches(unsigned value, Rgb& out) const
{
    // A rule whose from lies above its to matches nothing; FromText does not reorder them.
    if (!enabled || static_cast<int>(value) < from || static_cast<int>(value) > to)
        return false;
    out = colour;
    return true;
}

void ColourRule::ToText(std::string& text) const
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%d,%d,%d,%d,#%02X%02X%02X", enabled ? 1 : 0, source, from, to, colour.red,
                  colour.green, colour.blue);
    text += buffer;
}

void ColourRule::FromText(std::string_view text, ColourRule& rule)
{
    const std::vector<std::string_view> fields = Split(text, ',');
    // A colour "rgb(r,g,b)" holds commas of its own: everything after the
    // fourth field is the colour.
    if (fields.size() > 0) {
        if (const auto v = qvx::common::ParseDecimal(Trim(fields[0])))
            rule.enabled = *v != 0;
    }
    if (fields.size() > 1) {
        if (const auto v = ReadInRange(fields[1], kSourceA, kSourceBoth))
            rule.source = *v;
    }
    if (fields.size() > 2) {
        if (const auto v = ReadInRange(fields[2], 0, kMaxValue))
            rule.from = *v;
    }
    if (fields.size() > 3) {
        if (const auto v = ReadInRange(fields[3], 0, kMaxValue))
            rule.to = *v;
    }
    if (fields.size() > 4) {
        // The offset is a pointer difference, which works because Split returns views into text.
        // In "1,0,10,20,rgb(1,2,3)" there are seven fields, start is 10 and the colour text is
        // "rgb(1,2,3)", whole again.
        const std::size_t start = static_cast<std::size_t>(fields[4].data() - text.data());
        if (const auto c = ParseColourText(text.substr(start)))
            rule.colour = *c;
    }
}

std::optional<Rgb> RuleColour(const ColourRules& rules, const qvx::common::LogEvent& event)
{
    const unsigned value = event.Data();
    for (const ColourRule& rule : rules) {
        Rgb colour;
        if (rule.AppliesTo(event.Type()) && rule.Matches(value, colour))
            return colour;
    }
    return std::nullopt;
}

std::string ColourRulesText(const ColourRules& rules)
{
    std::string text;
    for (std::size_t i = 0; i < rules.size(); ++i) {
        if (i != 0)
            text += ';';
        rules[i].ToText(text);
    }
    return text;
}

void LoadColourRulesText(std::string_view text, ColourRules& rules)
{
    // With "1,2,13,13,#FF0000;0" the second rule is switched off, yet takes source 2, the range 13
    // to 13 and red from the first. Even an empty text yields one item, so rules[0] is replaced.
    ColourRule scratch;
    const std::vector<std::string_view> items = Split(text, ';');
    for (std::size_t i = 0; i < items.size() && i < rules.size(); ++i) {
        ColourRule::FromText(items[i], scratch);
        rules[i] = scratch;
    }
}

std::optional<Rgb> ParseColourText(std::string_view text)
{
    text = Trim(text);
    if (text.size() == 7 && text[0] == '#') {
        const auto value = qvx::common::ParseHex32(text.substr(1), 6);
        if (!value)
            return std::nullopt;
        return Rgb{static_cast<std::uint8_t>(*value >> 16), static_cast<std::uint8_t>(*value >> 8),
                   static_cast<std::uint8_t>(*value)};
    }
    if (text.size() > 5 && (text[0] == 'r' || text[0] == 'R') && (text[1] == 'g' || text[1] == 'G') &&
        (text[2] == 'b' || text[2] == 'B') && text.back() == ')') {
        // Drops the three letters and the closing bracket: "rgb(1,2,3)" has ten characters, so the
        // six of "(1,2,3" remain.
        std::string_view inner = Trim(text.substr(3, text.size() - 4));
        if (inner.empty() || inner.front() != '(')
            return std::nullopt;
        const std::vector<std::string_view> parts = Split(inner.substr(1), ',');
        if (parts.size() != 3)
            return std::nullopt;
        int channel[3];
        for (int i = 0; i < 3; ++i) {
            const auto v = ReadInRange(parts[i], 0, 255);
            // One channel that does not read, or is above 255, refuses the whole colour, so
            // FromText keeps the rule's old one.
            if (!v)
                return std::nullopt;
            channel[i] = *v;
        }
        return Rgb{static_cast<std::uint8_t>(channel[0]), static_cast<std::uint8_t>(channel[1]),
                   static_cast<std::uint8_t>(channel[2])};
    }
    return std::nullopt;
}

} // namespace qvx::app::dataview
