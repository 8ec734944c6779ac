#include "views/event/core/FinderMessages.h"

#include <gtest/gtest.h>
#include <wx/arrstr.h>

using namespace qvx::app::eventview;

// A rule that cannot be read names its line and the word that is no
// condition, then shows what conditions look like.
TEST(FinderMessages, ABadRuleSaysWhichLineAndWordAreWrong)
{
    const std::array<wxString, 8> names{"DCD", "TxD", "RxD", "DSR", "DTR", "CTS", "RTS", "RI"};
    struct Case {
        const char* rule;
        const char* first; // the message's first line; empty: the rule parses
    };
    const Case cases[] = {
        {"A='c' RTS=high", ""},
        {"A='c'\nA=xyz", "Line 2: \"A=xyz\" is no condition."},
        {"\n\nB=$41 rts=high", "Line 3: \"rts=high\" is no condition."},
        {"OR: ", "Line 1 holds no condition."},
        {"01 06", "Line 1: \"01\" is no condition."},
    };
    for (const Case& c : cases) {
        RuleError error;
        const auto plan = PlanStart(wxString::FromUTF8(c.rule), names, 0, nullptr, &error);
        if (*c.first == '\0') {
            EXPECT_TRUE(plan.has_value()) << c.rule;
            continue;
        }
        ASSERT_FALSE(plan.has_value()) << c.rule;
        const wxString text = RuleErrorText(error);
        EXPECT_EQ(text.BeforeFirst('\n').utf8_string(), c.first) << c.rule;
        EXPECT_NE(text.Find("A='c'"), wxNOT_FOUND) << "with examples: " << text;
        EXPECT_NE(text.Find("watch.time<0.001"), wxNOT_FOUND) << text;
    }
}

// Every example the message gives is a condition the finder reads.
TEST(FinderMessages, EveryExampleIsACondition)
{
    const std::array<wxString, 8> names{"DCD", "TxD", "RxD", "DSR", "DTR", "CTS", "RTS", "RI"};
    const wxString text = RuleErrorText(RuleError{0, "x"});
    const wxString examples = text.AfterFirst('\n').AfterFirst(':');
    int count = 0;
    for (const wxString& word : wxSplit(examples, ' ')) {
        if (word.empty())
            continue;
        ++count;
        EXPECT_TRUE(PlanStart(word, names, 0).has_value()) << word;
    }
    EXPECT_GE(count, 10);
}
