#pragma once

#include "views/event/core/SearchRule.h"

#include <wx/string.h>

#include <map>
#include <memory>
#include <string>

namespace qvx::app::eventview {

// Turns the text of a pattern rule into a SearchRule. One condition line per
// text line (CR and/or LF; empty lines and lines of blanks only are skipped),
// "OR: " or "AND: " at the very start choosing the line's mode (AND without
// one), terms separated by blanks and tabs:
//   A='c'  B=$41  A=~10000001  B=*        a data byte: character, hex, bit mask, any
//   A=frame  B=parity  A=break            a line error of that input
//   RTS=high|on|1|-V|mark  RTS=low|off|0|+V|space  RTS=none|0V|invalid|inactive
//                                         a line level, by the signal's name (exact case)
//   watch.start  watch.time<0.001  watch.time>2   time since watch.start, in seconds
// A quoted character stands for its code point when that is at most U+00FF
// (what the list shows for a byte); any other character gives no term. The
// rule text comes from the user and from stored view options: every token is
// read in one pass over its characters, whatever its length.
class SearchRuleParser {
public:
    explicit SearchRuleParser(const wxString& text);

    // Binds a signal name to line 0..7; false, and nothing bound, above 7 (or below 0).
    // A name bound twice keeps the line bound last.
    bool SetSignalName(int index, const wxString& name);
    // The line bound to the name, or -1.
    int FindSignal(const wxString& name) const;

    // Appends every line of the text to the rule. False at the first line that
    // holds something that is no term: the rule then keeps the lines before it
    // and FailedLine names it (0 = the first line of the text).
    bool Parse(SearchRule& rule);
    int FailedLine() const { return failedLine_; }
    // The first word of that line that is no term; empty when the line holds
    // only its "OR: " or "AND: ".
    wxString FailedTerm() const;

private:
    bool ParseLine(std::u32string line, SearchRule::Line& terms, std::u32string& failedTerm) const;
    std::unique_ptr<MatchObject> ParseTerm(const std::u32string& token) const;
    std::unique_ptr<MatchObject> ParseLevel(const std::u32string& token, std::size_t equals) const;
    static std::unique_ptr<MatchObject> ParseWatch(const std::u32string& token);

    std::u32string text_;
    std::map<std::u32string, int> signals_;
    int failedLine_ = -1;
    std::u32string failedTerm_;
};

} // namespace qvx::app::eventview
