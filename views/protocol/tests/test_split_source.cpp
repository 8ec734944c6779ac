// Whether a reload changed the split function: the normalisation, and the watch that
// must never report a change for the same text (a reload from inside a load).

#include "views/protocol/core/SplitSource.h"

#include <gtest/gtest.h>

using namespace qvx::protocol;

namespace {

TEST(SplitSource, NormalisationDropsLayoutAndComments)
{
    const std::pair<const char*, const char*> cases[] = {
        {"function split(v)\r\n\treturn  1 -- one\r\n\r\nend", "function split(v)\nreturn 1\nend\n"},
        {"a\n-- only a comment\n  b  ", "a\nb\n"},
        {"x --[[ block\n still ]] --]] y\nz", "x\nz\n"},
        {"--[[ at the start --]]\nq", "q\n"}, // a block comment at position 0 stays (and is a line comment)
        {"a ---[[ not a block --]] b", "a\n"},
    };
    for (const auto& [text, normal] : cases) {
        EXPECT_EQ(NormalizeSplitSource(text), normal) << text;
    }
}

TEST(SplitSource, WatchComparesTheSplitFunction)
{
    SplitWatch watch;
    const std::string base = "function split(v)\n  return 1\nend\nfunction out() box.text{} end\n";
    EXPECT_TRUE(watch.Changed(base));
    EXPECT_FALSE(watch.Changed(base));
    // Only out changed, or only layout and comments of split: no re-split.
    EXPECT_FALSE(watch.Changed("function split(v)\n\treturn 1 -- same\nend\nfunction out() end\n"));
    // The same template saved with CRLF line ends.
    EXPECT_FALSE(watch.Changed("function split(v)\r\n  return 1\r\nend\r\nfunction out() end\r\n"));
    EXPECT_TRUE(watch.Changed("function split(v)\n  return 2\nend\n"));
}

TEST(SplitSource, WatchWithoutMarkersComparesTheWholeText)
{
    // A split not ending in "\nend\n" (the last line of the file, or no split at all) is
    // reported once, not at every load.
    const std::string texts[] = {
        "function split(v) return 1 end",
        "split = function(v) return 1 end\n",
        "function split(v)\n  return 1\nend",
    };
    for (const std::string& text : texts) {
        SplitWatch watch;
        EXPECT_TRUE(watch.Changed(text)) << text;
        EXPECT_FALSE(watch.Changed(text)) << text;
        EXPECT_FALSE(watch.Changed(text + "  ")) << text;
        EXPECT_TRUE(watch.Changed(text + "\nx = 1\n")) << text;
    }
}

} // namespace
