// Find and replace over a page's bytes, as the dialog's buttons use them.
#include "editor/core/TextSearch.h"

#include <gtest/gtest.h>

using namespace qvx::editor;

namespace {

// Writes a match as "start-end", or "none", so that one table can hold both outcomes. Offsets
// count bytes and the end is exclusive: "6-11" covers the five bytes 6 to 10.
std::string Show(const std::optional<TextMatch>& m)
{
    return m ? std::to_string(m->start) + "-" + std::to_string(m->end) : "none";
}

} // namespace

TEST(TextSearch, FindsByCaseAndWholeWordOptions)
{
    struct Case {
        const char* text;
        const char* what;
        unsigned flags;
        // The byte offset where the search starts. A match that begins before it does not count:
        // in "abab", from 1 gives 2-4.
        std::size_t from;
        const char* found;
    };
    // In "local Value = value" the capital word lies at 6-11 and the other at 14-19, so the case
    // option decides which one is found. For whole words, letters, digits, underscores and the
    // bytes of multi-byte letters all count as part of a word, while a bracket does not.
    const Case cases[] = {
        {"local Value = value", "value", 0, 0, "6-11"},
        {"local Value = value", "value", kFindMatchCase, 0, "14-19"},
        {"values value", "value", kFindWholeWord, 0, "7-12"},
        {"my_value value", "value", kFindWholeWord, 0, "9-14"},
        {"x1value value", "value", kFindWholeWord, 0, "8-13"},
        {"\xc3\xa9value value", "value", kFindWholeWord, 0, "8-13"}, // a multi-byte letter is a word character
        {"(value)", "value", kFindWholeWord, 0, "1-6"},
        {"abc", "", 0, 0, "none"},
        {"ab", "abc", 0, 0, "none"},
        {"abab", "ab", 0, 1, "2-4"},
        {"abab", "ab", 0, 3, "none"},
        {"ABC", "abc", kFindMatchCase, 0, "none"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Show(FindForward(c.text, c.what, c.flags, c.from)), c.found) << c.text << " / " << c.what;
    // The matches lie at 0-2, 3-5 and 6-8. Searching back from 6 skips the match that starts
    // there, from 0 there is nothing before, and a start past the end is allowed and gives the
    // last match.
    EXPECT_EQ(Show(FindBackward("ab ab ab", "ab", 0, 6)), "3-5");
    EXPECT_EQ(Show(FindBackward("ab ab ab", "ab", 0, 0)), "none");
    EXPECT_EQ(Show(FindBackward("ab ab ab", "ab", 0, 100)), "6-8");
}

TEST(TextSearch, TheButtonsStepThroughTheMatches)
{
    // The letter x stands at the bytes 0, 9 and 18.
    const std::string text = "x = 1 -- x again, x";
    struct Case {
        const char* what;
        unsigned flags;
        TextMatch current;
        const char* next;
    };
    // Wrapping leads to the match at 0-1 in both directions, so going backwards past the first
    // does not reach the one at 18-19.
    const Case cases[] = {
        {"plain forward", 0, {0, 1}, "9-10"},
        {"forward at the last, no wrap", 0, {18, 19}, "none"},
        {"forward at the last, wrap", kFindWrapAround, {18, 19}, "0-1"},
        {"backwards from the first, no wrap", kFindBackwards, {0, 1}, "none"},
        {"backwards from the first, wrap: the first again", kFindBackwards | kFindWrapAround, {0, 1}, "0-1"},
        {"backwards from the third", kFindBackwards, {18, 19}, "9-10"},
    };
    EXPECT_EQ(Show(FindFirst(text, "x", kFindBackwards)), "0-1") << "the first Find goes forward from the top";
    for (const Case& c : cases)
        EXPECT_EQ(Show(FindNext(text, "x", c.flags, c.current)), c.next) << c.what;
}

TEST(TextSearch, ReplaceAllHonoursTheOptions)
{
    struct Case {
        const char* text;
        const char* what;
        const char* with;
        unsigned flags;
        const char* result;
        std::size_t count;
    };
    // Inserted text is not searched again, otherwise "a" replaced by "aa" would never end. An
    // empty search text matches nothing and leaves the text as it is. Without the whole-word
    // option "values" becomes "vs", as the match inside it counts.
    const Case cases[] = {
        {"Value value VALUE", "value", "v", kFindMatchCase, "Value v VALUE", 1},
        {"Value value VALUE", "value", "v", 0, "v v v", 3},
        {"values value", "value", "v", kFindWholeWord, "values v", 1},
        {"values value", "value", "v", 0, "vs v", 2},
        {"aaa", "a", "aa", kFindMatchCase, "aaaaaa", 3}, // scanning goes on after each replacement
        {"abc", "", "x", 0, "abc", 0},
        {"abc", "b", "", 0, "ac", 1},
        {"", "a", "b", 0, "", 0},
    };
    for (const Case& c : cases) {
        // Starts at a value no case expects, so a count of 0 must have been written by ReplaceAll.
        std::size_t count = 99;
        EXPECT_EQ(ReplaceAll(c.text, c.what, c.with, c.flags, &count), c.result) << c.text << " / " << c.what;
        EXPECT_EQ(count, c.count) << c.text << " / " << c.what;
    }
}

TEST(TextSearch, ReplaceChangesOnlyAMatchAndGoesOnToTheNext)
{
    struct Case {
        const char* what;
        const char* text;
        const char* search;
        const char* with;
        unsigned flags;
        // Byte offsets in the text before the replacement.
        TextMatch selection;
        const char* result; // the text after "Replace"
        // These offsets apply to the text after the replacement. With "alpha" at 3-8 replaced by
        // "QQ" the rest moves three bytes to the left, so the second match goes from 14-19 to
        // 11-16.
        const char* next;   // the selection after it
    };
    // The selection is replaced only if it is exactly a match under the same flags: 3-7 holds
    // "alph", so nothing changes and the search goes on to 14-19. After a replacement the search
    // continues behind the inserted text, so "aaa" becomes "aaaa" and the next match is 2-3, not
    // the second inserted letter.
    const Case cases[] = {
        {"a search text found nowhere leaves the selected word", "-- alpha beta alpha", "zzz", "QQ", 0, {14, 19},
         "-- alpha beta alpha", "none"},
        {"a match is replaced, the next is selected", "-- alpha beta alpha", "alpha", "QQ", 0, {3, 8},
         "-- QQ beta alpha", "11-16"},
        {"the last match, no wrap", "-- alpha beta alpha", "alpha", "QQ", 0, {14, 19}, "-- alpha beta QQ", "none"},
        {"the last match, wrap", "-- alpha beta alpha", "alpha", "QQ", kFindWrapAround, {14, 19},
         "-- alpha beta QQ", "3-8"},
        {"backwards: the match before", "-- alpha beta alpha", "alpha", "QQ", kFindBackwards, {14, 19},
         "-- alpha beta QQ", "3-8"},
        {"a selection that is no match selects the next", "-- alpha beta alpha", "alpha", "QQ", 0, {9, 13},
         "-- alpha beta alpha", "14-19"},
        {"a caret selects the next", "-- alpha beta alpha", "alpha", "QQ", 0, {0, 0}, "-- alpha beta alpha", "3-8"},
        {"part of a match is none", "-- alpha beta alpha", "alpha", "QQ", 0, {3, 7}, "-- alpha beta alpha", "14-19"},
        {"case folds without match case", "Alpha alpha", "alpha", "b", 0, {0, 5}, "b alpha", "2-7"},
        {"with match case the other case is no match", "Alpha alpha", "alpha", "b", kFindMatchCase, {0, 5},
         "Alpha alpha", "6-11"},
        {"whole word: a word inside another is no match", "alphas alpha", "alpha", "b", kFindWholeWord, {0, 5},
         "alphas alpha", "7-12"},
        {"whole word: a whole word is", "alphas alpha", "alpha", "b", kFindWholeWord, {7, 12}, "alphas b", "none"},
        {"the search goes on after the replacement", "aaa", "a", "aa", kFindMatchCase, {0, 1}, "aaaa", "2-3"},
        {"an empty search text replaces nothing", "abc", "", "x", 0, {1, 1}, "abc", "none"},
        {"a selection past the end is no match", "abc", "c", "x", 0, {5, 6}, "abc", "none"},
    };
    for (const Case& c : cases) {
        const std::string text = c.text;
        // PlanReplace changes nothing itself. It says whether the selection is to be replaced and
        // what to select next, and the caller must make the edit before it uses step.next, because
        // those offsets already count on it.
        const ReplaceStep step = PlanReplace(text, c.search, c.with, c.flags, c.selection);
        std::string result = text;
        // For the selection 5-6 in "abc" the flag must be false, as std::string::replace throws
        // when the start lies past the end.
        if (step.replace)
            result.replace(c.selection.start, c.selection.end - c.selection.start, c.with);
        EXPECT_EQ(result, c.result) << c.what;
        EXPECT_EQ(Show(step.next), c.next) << c.what;
    }
}

TEST(TextSearch, TheHistoryKeepsEachTextOnce)
{
    std::vector<std::string> history;
    // Texts are compared by case, so "abc" and "ABC" are two entries. The empty text is kept too,
    // but also only once.
    for (const char* text : {"abc", "abc", "ABC", "", ""})
        AddToHistory(history, text);
    EXPECT_EQ(history, (std::vector<std::string>{"abc", "ABC", ""}));
}
