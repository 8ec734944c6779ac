// The export dialog's field list, without windows.
#include "views/protocol/core/ExportFields.h"
#include "views/protocol/core/TelegramExport.h"

#include <gtest/gtest.h>

using namespace qvx::protocol;

namespace {

using Fields = std::vector<std::string>;

} // namespace

// Compares the whole vector, so order and repeats count: prefix names come first in a fixed order,
// then each caption literal where it first appears. The template is searched as text, not parsed
// as Lua, so a caption behind "--" is listed too.
TEST(ExportFields, PrefixFieldsThenLiteralCaptionsOnceInTheirFirstOrder)
{
    struct Case {
        const char* what;
        std::string text;
        int prefix;
        Fields fields;
    };
    const int all = kPrefixNumber | kPrefixTime | kPrefixLength | kPrefixDistance | kPrefixDateTime;
    // In the "whole match" case the first match runs from the first caption to the second quote
    // and yields "caption = ". The search resumes at x", where no further caption follows, so x is
    // not listed. Duplicates are dropped among captions but not against prefixes, hence Number
    // twice.
    const Case cases[] = {
        {"nothing", "", 0, {}},
        {"every prefix, in the cells' order", "", all, {"Number", "Time(s)", "Length(s)", "Distance(s)", "Date/Time"}},
        {"date alone", "", kPrefixDateTime, {"Date/Time"}},
        {"first place counts, repeats are dropped",
         "box.caption = \"Func\"\nb.caption=\"Addr\" c.caption\t=\t\"Func\" -- caption = \"CRC\"",
         0,
         {"Func", "Addr", "CRC"}},
        {"a caption made at run time is none", "b.caption = name .. \"x\"\nb.caption = names[1]", 0, {}},
        {"a prefix name is listed again", "b.caption = \"Number\"", kPrefixNumber, {"Number", "Number"}},
        {"empty or broken by a line end", "caption = \"\" caption = \"a\nb\" caption = \"ok\"", 0, {"ok"}},
        {"case and the blanks count", "Caption = \"A\" captions = \"B\" caption =\"C\" caption= \"D\"", 0, {"C", "D"}},
        {"an unclosed text at the end", "caption = \"Addr\" caption = \"open", 0, {"Addr"}},
        {"the search goes on behind the whole match", "caption = \"caption = \"x\"", 0, {"caption = "}},
        {"bytes stay as they are", "caption = \"\xe4\xf6\"", 0, {"\xe4\xf6"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BuildExportFieldList(c.text, c.prefix), c.fields) << c.what;
}
