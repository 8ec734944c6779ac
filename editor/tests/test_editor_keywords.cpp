/*
 * Runs ScanEditorKeywords over a table of texts to pin which quoted lists it accepts after the
 * marker.
 */
#include "editor/core/EditorKeywords.h"

#include <gtest/gtest.h>

using qvx::editor::ScanEditorKeywords;

TEST(EditorKeywords, TheListEndsAtTheFirstClosingQuote)
{
    struct Case {
        const char* text;
        const char* words; // null: no list
    };
    // Marker, equals sign and opening quote must touch. A backslash or parenthesis between the
    // quotes spoils a list, a line break does not; after the spoiled "bad)" the search goes on to
    // "good".
    const Case cases[] = {
        {"-- __EDITOR_KEYWORDS__=\"alpha beta\"\nx = 1", "alpha beta"},
        {"-- __EDITOR_KEYWORDS__=\"alpha\"\nlocal s = \"text\"", "alpha"}, // not up to the last quote
        {"__EDITOR_KEYWORDS__=\"\"", ""},
        {"__EDITOR_KEYWORDS__=\"a\nb\"", "a\nb"},
        {"-- no marker \"x\"", nullptr},
        {"__EDITOR_KEYWORDS__=alpha", nullptr},
        {"__EDITOR_KEYWORDS__=\"alpha", nullptr},
        {"__EDITOR_KEYWORDS__=\"al\\pha\"", nullptr},
        {"__EDITOR_KEYWORDS__=\"f(x)\"", nullptr},
        {"__EDITOR_KEYWORDS__=\"bad)\" __EDITOR_KEYWORDS__=\"good\"", "good"},
        {"__EDITOR_KEYWORDS__ = \"spaced\"", nullptr},
    };
    for (const Case& c : cases) {
        // An empty list is a value holding "", not the same as no list.
        const auto words = ScanEditorKeywords(c.text);
        if (c.words == nullptr)
            EXPECT_FALSE(words.has_value()) << c.text;
        else
            EXPECT_EQ(words.value_or("(none)"), c.words) << c.text;
    }
}
