/*
 * Runs one table of list texts through both reading rules and compares the resulting line masks
 * and, for the whole-number rule, the items that were left over.
 */
#include "toolchain/SignalList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using qvx::app::ParseSignalList;
using qvx::app::SignalListRule;

namespace {

// The two rules side by side: they differ only in how much of an item counts.
TEST(SignalList, BothRules)
{
    struct Case {
        const char* text;
        int whole; // lines under WholeNumber
        int leading; // lines under LeadingDigits
        std::vector<std::string> ignoredWhole;
    };
    // Line n is bit n-1, so "2,3" is 0x02 | 0x04 = 0x06. In "3x,7" the whole-number rule drops the
    // first item and leaves 0x40, while leading digits give 0x04 | 0x40 = 0x44.
    const Case cases[] = {
        {"", 0, 0, {}},
        {"2,3", 0x06, 0x06, {}},
        {"1,2,3,4,5,6,7,8", 0xFF, 0xFF, {}},
        {"3,,3", 0x04, 0x04, {}},
        {"0,9,-1", 0, 0, {"0", "9", "-1"}},
        {"3x,7", 0x40, 0x44, {"3x"}},
        {"+5", 0x10, 0, {}},
        {" 2", 0, 0, {" 2"}},
        {"007", 0x40, 0x40, {}},
        {"abc", 0, 0, {"abc"}},
        {"99999999999999999999999,1", 0x01, 0x01, {"99999999999999999999999"}},
        {"8,", 0x80, 0x80, {}},
    };
    for (const Case& c : cases) {
        const auto whole = ParseSignalList(c.text, SignalListRule::WholeNumber);
        EXPECT_EQ(whole.lines, c.whole) << c.text;
        EXPECT_EQ(whole.ignored, c.ignoredWhole) << c.text;
        EXPECT_EQ(ParseSignalList(c.text, SignalListRule::LeadingDigits).lines, c.leading) << c.text;
    }
}

} // namespace
