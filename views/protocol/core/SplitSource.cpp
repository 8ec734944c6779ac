/*
 * Decides whether a template's split function changed in a way that matters. SplitWatch cuts the
 * function out of the template, runs it through NormalizeSplitSource and compares the result with
 * the key kept from the previous call. The normalising steps build on each other: line ends and
 * tabs become uniform, runs are collapsed, the block comment is cut out, and the pass over the
 * lines removes what is left of comments and indentation.
 */
#include "views/protocol/core/SplitSource.h"

#include <vector>

namespace qvx::protocol {

namespace {

// Resumes behind each match, so inserted text is not searched again. from must not be empty: find
// would then hit at pos every time and the loop would never end.
void ReplaceAll(std::string& text, const std::string& from, const std::string& to)
{
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    for (;;) {
        const std::size_t hit = text.find(from, pos);
        if (hit == std::string::npos) {
            out.append(text, pos, std::string::npos);
            break;
        }
        out.append(text, pos, hit - pos);
        out += to;
        pos = hit + from.size();
    }
    text.swap(out);
}

// Replaces "xx" by "x" until none is left: one pass that keeps a single character of
// every run.
void CollapseRuns(std::string& text, char c)
{
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        if (ch == c && !out.empty() && out.back() == c) {
            continue;
        }
        out.push_back(ch);
    }
    text.swap(out);
}

// Strips blanks only; tabs must have become blanks before, as NormalizeSplitSource sees to.
std::string Trim(const std::string& s)
{
    const std::size_t b = s.find_first_not_of(' ');
    if (b == std::string::npos) {
        return {};
    }
    const std::size_t e = s.find_last_not_of(' ');
    return s.substr(b, e - b + 1);
}

std::string TrimRight(const std::string& s)
{
    const std::size_t e = s.find_last_not_of(' ');
    return e == std::string::npos ? std::string() : s.substr(0, e + 1);
}

} // namespace

long FindBlockCommentStart(const std::string& text)
{
    const std::size_t pos = text.find("--[[");
    if (pos == std::string::npos || pos == 0 || text[pos - 1] == '-') {
        return -1;
    }
    return static_cast<long>(pos);
}

long FindBlockCommentEnd(const std::string& text)
{
    const std::size_t pos = text.find("--]]");
    return pos == std::string::npos ? -1 : static_cast<long>(pos);
}

std::string StripBlockComment(const std::string& text)
{
    const long start = FindBlockCommentStart(text);
    const long end = FindBlockCommentEnd(text);
    if (start < 0 || end < 0 || start >= end) {
        return text;
    }
    // The end marker stays at the head of the second part. In "x\n--[[ a\nb --]]\ny" this leaves
    // "x\n--]]\ny", and StripLineComments then drops the marker as a line comment.
    return text.substr(0, static_cast<std::size_t>(start)) + text.substr(static_cast<std::size_t>(end));
}

std::string StripLineComments(const std::string& text)
{
    std::string out;
    std::size_t pos = 0;
    while (pos <= text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string::npos) {
            end = text.size();
        }
        std::string line = Trim(text.substr(pos, end - pos));
        pos = end + 1;
        if (line.empty() || line.rfind("--", 0) == 0) {
            continue;
        }
        // The line is trimmed and does not start with "--", so some text remains before the
        // comment: "x = 1 -- y" becomes "x = 1".
        const std::size_t comment = line.find("--");
        if (comment != std::string::npos) {
            line = TrimRight(line.substr(0, comment));
        }
        out += line;
        out += '\n';
    }
    return out;
}

std::string NormalizeSplitSource(const std::string& text)
{
    std::string s = text;
    ReplaceAll(s, "\r\n", "\n");
    for (char& c : s) {
        if (c == '\t') {
            c = ' ';
        }
    }
    CollapseRuns(s, '\n');
    CollapseRuns(s, ' ');
    return StripLineComments(StripBlockComment(s));
}

bool SplitWatch::Changed(const std::string& templateText)
{
    // Searched in the text with its line ends made uniform, so a template saved with
    // CRLF line ends finds its end marker.
    std::string text = templateText;
    ReplaceAll(text, "\r\n", "\n");
    std::string key;
    const std::size_t start = text.find("function split(");
    // The closing "end" has to stand unindented on a line of its own, so the indented ends of
    // inner blocks do not match. It also needs a line break after it; without one the whole text
    // is compared.
    const std::size_t end = start == std::string::npos ? std::string::npos : text.find("\nend\n", start);
    if (end != std::string::npos) {
        key = NormalizeSplitSource(text.substr(start, end - start));
    } else {
        key = '\n'; // never equal to a found function's text
        key += NormalizeSplitSource(text);
    }
    if (last_ && *last_ == key) {
        return false;
    }
    last_ = std::move(key);
    return true;
}

} // namespace qvx::protocol
