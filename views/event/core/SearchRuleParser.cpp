/*
 * Compiles the text of a search rule into the lines and terms of a SearchRule. Parse cuts the text
 * into lines, ParseLine takes off the mode word and cuts the rest into words, and ParseTerm tries
 * the data and error forms before it hands a word to ParseLevel or ParseWatch. The first word that
 * fits no form stops the parse and is kept with its line number. Signal names have to be
 * registered before Parse, since level terms are found by them.
 */
#include "views/event/core/SearchRuleParser.h"

#include "libqvxcommon/core/NumberText.h"

#include <array>
#include <string_view>

namespace qvx::app::eventview {

namespace {

std::u32string ToCodePoints(const wxString& text)
{
    std::u32string out;
    out.reserve(text.length());
    for (wxUniChar c : text)
        out += static_cast<char32_t>(c.GetValue());
    return out;
}

bool IsSeparator(char32_t c)
{
    return c == U' ' || c == U'\t';
}

bool IsHexDigit(char32_t c)
{
    return (c >= U'0' && c <= U'9') || (c >= U'a' && c <= U'f') || (c >= U'A' && c <= U'F');
}

unsigned HexValue(char32_t c)
{
    // Only for characters that IsHexDigit accepts. Setting bit 0x20 turns a capital into its small
    // letter, so "B" and "b" both give 11.
    return c <= U'9' ? c - U'0' : (c | 0x20) - U'a' + 10;
}

bool IsDigit(char32_t c)
{
    return c >= U'0' && c <= U'9';
}

// Removes every occurrence of the prefix in one pass from the left.
void RemoveAll(std::u32string& line, std::u32string_view prefix)
{
    std::u32string kept;
    kept.reserve(line.size());
    std::size_t from = 0;
    // Turns "OR: A=* OR: B=*" into "A=* B=*". The prefix must not be empty, or the search would
    // never advance.
    for (std::size_t at; (at = line.find(prefix, from)) != std::u32string::npos; from = at + prefix.size())
        kept.append(line, from, at - from);
    kept.append(line, from, std::u32string::npos);
    line.swap(kept);
}

bool IsOneOf(std::u32string_view word, std::initializer_list<std::u32string_view> words)
{
    for (std::u32string_view w : words) {
        if (word == w)
            return true;
    }
    return false;
}

// "123", "0.5", "0.0000001" (any decimals behind a zero), "12.345678" (at most
// six behind any other whole part); nothing else, no sign.
bool IsWatchNumber(std::u32string_view number)
{
    const std::size_t dot = number.find(U'.');
    const std::u32string_view whole = number.substr(0, dot);
    // Refuses ".5"; the whole part needs at least one digit.
    if (whole.empty())
        return false;
    for (char32_t c : whole) {
        if (!IsDigit(c))
            return false;
    }
    if (dot == std::u32string_view::npos)
        return true;
    const std::u32string_view fraction = number.substr(dot + 1);
    // Refuses "12." as well. Only a whole part written exactly "0" is free of the six-digit limit,
    // so "00.1234567" fails.
    if (fraction.empty() || (whole != U"0" && fraction.size() > 6))
        return false;
    for (char32_t c : fraction) {
        if (!IsDigit(c))
            return false;
    }
    return true;
}

} // namespace

SearchRuleParser::SearchRuleParser(const wxString& text) : text_(ToCodePoints(text)) {}

bool SearchRuleParser::SetSignalName(int index, const wxString& name)
{
    if (index < 0 || index > 7)
        return false;
    // A name given twice belongs to the index set last.
    signals_[ToCodePoints(name)] = index;
    return true;
}

int SearchRuleParser::FindSignal(const wxString& name) const
{
    const auto found = signals_.find(ToCodePoints(name));
    return found == signals_.end() ? -1 : found->second;
}

bool SearchRuleParser::Parse(SearchRule& rule)
{
    failedLine_ = -1;
    failedTerm_.clear();
    int lineNumber = 0;
    std::size_t from = 0;
    // The test includes the text's end, so an empty last line is still visited; from then passes
    // the size and the loop ends. Empty text therefore parses into a rule without lines.
    while (from <= text_.size()) {
        std::size_t end = text_.find_first_of(U"\r\n", from);
        if (end == std::u32string::npos)
            end = text_.size();
        std::u32string line = text_.substr(from, end - from);
        // CR LF is one line end; every other CR or LF ends a line of its own.
        from = end + ((end + 1 < text_.size() && text_[end] == U'\r' && text_[end + 1] == U'\n') ? 2 : 1);
        bool blank = true;
        for (char32_t c : line)
            blank = blank && IsSeparator(c);
        if (!blank) {
            SearchRule::Line terms;
            // Lines before the failing one are already in the rule, so after false the caller
            // should discard it.
            if (!ParseLine(std::move(line), terms, failedTerm_)) {
                failedLine_ = lineNumber;
                return false;
            }
            rule.AddLine(std::move(terms));
        }
        // Blank lines count too, so the number matches the line in the text: in two empty lines
        // and a bad third, the failed line is 2.
        ++lineNumber;
    }
    return true;
}

wxString SearchRuleParser::FailedTerm() const
{
    wxString term;
    for (char32_t c : failedTerm_)
        term += wxUniChar(static_cast<wxUint32>(c));
    return term;
}

bool SearchRuleParser::ParseLine(std::u32string line, SearchRule::Line& terms, std::u32string& failedTerm) const
{
    // A line without a mode word is an AND line. The mode word counts only at the very start;
    // behind a blank it is read as a term and refused.
    bool isAnd = true;
    if (line.starts_with(U"OR: ")) {
        isAnd = false;
        RemoveAll(line, U"OR: ");
    } else if (line.starts_with(U"AND: ")) {
        RemoveAll(line, U"AND: ");
    }
    std::size_t at = 0;
    for (;;) {
        while (at < line.size() && IsSeparator(line[at]))
            ++at;
        if (at == line.size())
            break;
        std::size_t end = at;
        while (end < line.size() && !IsSeparator(line[end]))
            ++end;
        std::unique_ptr<MatchObject> term = ParseTerm(line.substr(at, end - at));
        if (!term) {
            failedTerm = line.substr(at, end - at);
            return false;
        }
        term->isAnd = isAnd;
        // A new term starts with isLast set, so the flag moves along and ends up on the final term
        // alone, where SearchRule::Match relies on it.
        if (!terms.empty())
            terms.back()->isLast = false;
        terms.push_back(std::move(term));
        at = end;
    }
    // A mode word and nothing else is no condition the user could mean.
    return !terms.empty();
}

std::unique_ptr<MatchObject> SearchRuleParser::ParseTerm(const std::u32string& t) const
{
    // An input form that fits nothing below is not refused at once, because a signal may itself be
    // named "A" or "B" and "A=1" is then its level.
    const bool input = t.size() >= 2 && (t[0] == U'A' || t[0] == U'B') && t[1] == U'=';
    const int channel = !t.empty() && t[0] == U'B' ? 1 : 0;
    if (input) {
        // Behind the character, the two hex digits and the eight bits more may follow: it is ignored.
        if (t.size() >= 5 && t[2] == U'\'' && t[3] != U'\'' && t[4] == U'\'') {
            // Character codes above 255 are refused, as the term stands for one data byte.
            if (t[3] > 0xFF)
                return nullptr;
            return std::make_unique<MatchObject_Data>(channel, static_cast<unsigned>(t[3]), false);
        }
        if (t.size() >= 3 && t[2] == U'*')
            return std::make_unique<MatchObject_DataAll>(channel);
        // "$1F" gives 1 * 16 + 15 = 31.
        if (t.size() >= 5 && t[2] == U'$' && IsHexDigit(t[3]) && IsHexDigit(t[4]))
            return std::make_unique<MatchObject_Data>(channel, HexValue(t[3]) * 16 + HexValue(t[4]), false);
        if (t.size() >= 11 && t[2] == U'~') {
            unsigned bits = 0;
            bool binary = true;
            for (std::size_t i = 3; i < 11 && binary; ++i) {
                binary = t[i] == U'0' || t[i] == U'1';
                // The first digit is the highest bit: "~00000101" gives 5, which asks for bits 0
                // and 2 and leaves the others open.
                bits = bits * 2 + (t[i] == U'1');
            }
            if (binary)
                return std::make_unique<MatchObject_Data>(channel, bits, true);
        }
        const std::u32string_view rest = std::u32string_view(t).substr(2);
        if (rest == U"break")
            return std::make_unique<MatchObject_Error>(3, channel);
        if (rest == U"frame")
            return std::make_unique<MatchObject_Error>(1, channel);
        if (rest == U"parity")
            return std::make_unique<MatchObject_Error>(2, channel);
    }
    // A name of one to eight characters before the first "=" decides: a
    // line level of that signal, or no term.
    const std::size_t equals = t.find(U'=');
    if (equals != std::u32string::npos && equals >= 1 && equals <= 8)
        return ParseLevel(t, equals);
    return ParseWatch(t);
}

std::unique_ptr<MatchObject> SearchRuleParser::ParseLevel(const std::u32string& t, std::size_t equals) const
{
    const auto found = signals_.find(t.substr(0, equals));
    if (found == signals_.end())
        return nullptr;
    // Signal 5 gives mask 0x20. SetSignalName admits only 0 to 7, so the bit fits the byte.
    const auto mask = static_cast<uint8_t>(1u << found->second);
    const std::u32string_view level = std::u32string_view(t).substr(equals + 1);
    // These words mean a clear logic bit, so "1" expects 0 and "0" further down expects the bit
    // set. The comparison is exact, which keeps "0" apart from "0V", a line that is not valid.
    if (IsOneOf(level, {U"1", U"on", U"-V", U"high", U"mark"}))
        return std::make_unique<MatchObject_LevelValid>(mask, 0);
    if (IsOneOf(level, {U"0V", U"none", U"invalid", U"inactive"}))
        return std::make_unique<MatchObject_LevelInvalid>(mask);
    if (IsOneOf(level, {U"0", U"off", U"+V", U"low", U"space"}))
        return std::make_unique<MatchObject_LevelValid>(mask, mask);
    return nullptr;
}

std::unique_ptr<MatchObject> SearchRuleParser::ParseWatch(const std::u32string& t)
{
    if (t == U"watch.start")
        return std::make_unique<MatchObject_WatchStart>();
    constexpr std::u32string_view kTime = U"watch.time";
    // Twelve characters are the least, as in "watch.time<5": the ten of the keyword, the sign and
    // one digit. This also keeps the read of the sign inside the text.
    if (!t.starts_with(kTime) || t.size() < kTime.size() + 2)
        return nullptr;
    const char32_t sign = t[kTime.size()];
    const std::u32string_view number = std::u32string_view(t).substr(kTime.size() + 1);
    if ((sign != U'<' && sign != U'>') || !IsWatchNumber(number))
        return nullptr;
    // Exact decimal seconds to whole nanoseconds (0.000065 s is 65,000 ns);
    // a limit beyond 64 bits of nanoseconds is refused.
    std::string ascii(number.begin(), number.end());
    const std::optional<int64_t> ns = qvx::common::ParseDecimalSeconds(ascii, {.minus = false});
    if (!ns)
        return nullptr;
    // The number was checked to hold digits and at most one dot, so it has no sign to lose here;
    // "0.5" gives 500,000,000.
    const auto limit = static_cast<uint64_t>(*ns);
    if (sign == U'<')
        return std::make_unique<MatchObject_WatchLesser>(limit);
    return std::make_unique<MatchObject_WatchGreater>(limit);
}

} // namespace qvx::app::eventview
