#include "views/data/core/ColourRule.h"

#include <gtest/gtest.h>

using namespace qvx::app::dataview;
using qvx::common::LogEvent;

namespace {

LogEvent Byte(std::uint8_t type, std::uint16_t value)
{
    LogEvent e;
    e.SetType(type);
    e.SetData(value);
    return e;
}

ColourRule Rule(bool enabled, int source, int from, int to, Rgb colour)
{
    ColourRule r;
    r.enabled = enabled;
    r.source = source;
    r.from = from;
    r.to = to;
    r.colour = colour;
    return r;
}

constexpr Rgb kRed{255, 0, 0};
constexpr Rgb kGreen{0, 255, 0};
constexpr Rgb kBlue{0, 0, 255};

} // namespace

TEST(ColourRules, TheFirstEnabledRuleOfTheInputThatHoldsTheValueWins)
{
    ColourRules rules{};
    rules[0] = Rule(true, ColourRule::kSourceBoth, 0, 31, kRed);
    rules[1] = Rule(true, ColourRule::kSourceA, 0, 255, kGreen);
    rules[2] = Rule(true, ColourRule::kSourceBoth, 256, 511, kBlue);
    rules[3] = Rule(false, ColourRule::kSourceBoth, 0, 511, kBlue);
    struct Case {
        std::uint8_t type;
        std::uint16_t value;
        std::optional<Rgb> colour;
    };
    const Case cases[] = {
        {0, 0x0D, kRed}, // rule 0 before rule 1
        {0, 0x41, kGreen}, {1, 0x41, std::nullopt}, // rule 1 is for input A only; the disabled rule 3 never colours
        {1, 300, kBlue}, // a 9-bit value
        {0, 300, kBlue},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RuleColour(rules, Byte(c.type, c.value)), c.colour) << int(c.type) << " " << c.value;

    rules[0] = Rule(true, ColourRule::kSourceBoth, 40, 20, kRed); // from above to never matches
    EXPECT_EQ(RuleColour(rules, Byte(1, 30)), std::nullopt);
}

TEST(ColourRules, TextFormRoundTripsAndDefaultsAreBlackZeros)
{
    ColourRules rules{};
    EXPECT_EQ(ColourRulesText(rules), "0,0,0,0,#000000;0,0,0,0,#000000;0,0,0,0,#000000;0,0,0,0,#000000");
    rules[1] = Rule(true, 2, 10, 511, Rgb{0xAB, 0x0C, 0xFF});
    rules[3] = Rule(true, 1, 256, 300, kGreen);
    const std::string text = ColourRulesText(rules);
    EXPECT_EQ(text, "0,0,0,0,#000000;1,2,10,511,#AB0CFF;0,0,0,0,#000000;1,1,256,300,#00FF00");
    ColourRules back{};
    LoadColourRulesText(text, back);
    EXPECT_EQ(back, rules);
}

TEST(ColourRules, StoredItemsFillOneScratchRuleInTurn)
{
    const ColourRule before = Rule(true, 1, 5, 6, kBlue);
    struct Case {
        const char* text;
        ColourRules expected;
    };
    const ColourRule a = Rule(true, 2, 10, 20, kRed);
    const ColourRule b = Rule(false, 1, 3, 4, kGreen);
    const Case cases[] = {
        // Five items: the fifth is ignored.
        {"1,2,10,20,#FF0000;0,1,3,4,#00FF00;1,2,10,20,#FF0000;0,1,3,4,#00FF00;1,0,0,0,#0000FF", {a, b, a, b}},
        // Two items: rules 2 and 3 keep what they had.
        {"1,2,10,20,#FF0000;0,1,3,4,#00FF00", {a, b, before, before}},
        // An empty second item gives rule 1 the values of rule 0.
        {"1,2,10,20,#FF0000;;0,1,3,4,#00FF00", {a, a, b, before}},
        // A short item keeps the scratch rule's (the previous item's) later fields.
        {"1,2,10,20,#FF0000;0,1,3", {a, Rule(false, 1, 3, 20, kRed), before, before}},
    };
    for (const Case& c : cases) {
        ColourRules rules{before, before, before, before};
        LoadColourRulesText(c.text, rules);
        EXPECT_EQ(rules, c.expected) << c.text;
    }
}

TEST(ColourRules, FieldsOutsideTheirRangesOrUnreadableKeepTheirValues)
{
    const ColourRule start = Rule(true, 1, 10, 20, kGreen);
    struct Case {
        const char* text;
        ColourRule expected;
    };
    const Case cases[] = {
        {"1,2,10", Rule(true, 2, 10, 20, kGreen)}, // "to" and the colour stay
        {"1,3,10,20,#FF0000", Rule(true, 1, 10, 20, kRed)}, // no source 3: a choice would assert on it
        {"1,-1,512,600,#FF0000", Rule(true, 1, 10, 20, kRed)}, // values are 9 bits
        {"x,1,y,30,red", Rule(true, 1, 10, 30, kGreen)}, // names are no colour text here
        {"0,0,0,0,rgb(1, 2, 3)", Rule(false, 0, 0, 0, Rgb{1, 2, 3})},
        {"1,1,1,1,#12345", Rule(true, 1, 1, 1, kGreen)},
        {"", start},
    };
    for (const Case& c : cases) {
        ColourRule rule = start;
        ColourRule::FromText(c.text, rule);
        EXPECT_EQ(rule, c.expected) << c.text;
    }
}

TEST(ColourRules, ColourTexts)
{
    EXPECT_EQ(ParseColourText("#00ff7F"), (Rgb{0, 255, 127}));
    EXPECT_EQ(ParseColourText(" RGB( 255 ,0,1) "), (Rgb{255, 0, 1}));
    for (const char* bad : {"", "#", "#GG0000", "#0000000", "rgb(256,0,0)", "rgb(1,2)", "rgb(1,2,3", "white"})
        EXPECT_EQ(ParseColourText(bad), std::nullopt) << bad;
}
