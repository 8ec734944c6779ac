/*
 * Holds the first step of a tool's main function and two text helpers for comma lists. StartTool
 * runs before any input is read, and its caller must test for -2 before going on. SplitText cuts
 * option values into items, and QuotedList puts items back into warnings.
 */
#include "tools/common/ToolMain.h"

#include "libqvxcommon/core/StopSignals.h"

#include <cstdio>
#include <string>
#include <vector>

namespace qvx::app {

int StartTool(Arguments& args)
{
    common::InstallStopSignals(common::StopRule::FinishThenEnd);
    if (!args.ParseCommandLine()) {
        args.Usage();
        return -1;
    }
    // Tested after a true parse, because the tools' parsers also return true when parsing stopped
    // for the version option.
    if (args.IsVersion()) {
        Arguments::PrintVersion();
        return 0;
    }
    args.PrintWarnings();
    return -2;
}

std::vector<std::string> SplitText(const std::string& text, char separator)
{
    // Empty items are kept: "a,,b" gives "a", "" and "b", and "a," gives "a" and "". The result
    // therefore has at least one item, and callers may read items[0] unchecked.
    std::vector<std::string> items;
    std::size_t pos = 0;
    for (;;) {
        std::size_t next = text.find(separator, pos);
        if (next == std::string::npos) {
            items.push_back(text.substr(pos));
            return items;
        }
        items.push_back(text.substr(pos, next - pos));
        pos = next + 1;
    }
}

std::string QuotedList(const std::vector<std::string>& items)
{
    std::string text;
    for (std::size_t i = 0; i < items.size(); ++i) {
        // The separator depends on whether item i is the last: two items give "a" and "b" without
        // a comma.
        if (i > 0)
            text += i + 1 == items.size() ? " and " : ", ";
        text += "\"" + items[i] + "\"";
    }
    return text;
}

} // namespace qvx::app
