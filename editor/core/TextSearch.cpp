/*
 * Finds and replaces byte strings by trying one start position after another. MatchesAt decides
 * whether a single position matches; both search directions, the check of a selection and the
 * replacements rest on it, so the case and whole-word rules are the same for all of them. The
 * searched text is only read: PlanReplace returns what the caller has to do, and ReplaceAll builds
 * a new string.
 */
#include "editor/core/TextSearch.h"

#include <algorithm>

namespace qvx::editor {

namespace {

bool IsWordByte(unsigned char c)
{
    return c >= 0x80 || c == '_' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

unsigned char Fold(unsigned char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

bool MatchesAt(std::string_view text, std::string_view what, unsigned flags, std::size_t at)
{
    // IsMatch passes the start of a selection that may lie past the text, so the range is tested
    // before a byte is read.
    if (at + what.size() > text.size())
        return false;
    if ((flags & kFindMatchCase) != 0) {
        if (text.compare(at, what.size(), what) != 0)
            return false;
    } else {
        for (std::size_t i = 0; i < what.size(); ++i)
            if (Fold(static_cast<unsigned char>(text[at + i])) != Fold(static_cast<unsigned char>(what[i])))
                return false;
    }
    if ((flags & kFindWholeWord) != 0) {
        const std::size_t end = at + what.size();
        if (at > 0 && IsWordByte(static_cast<unsigned char>(text[at - 1])))
            return false;
        if (end < text.size() && IsWordByte(static_cast<unsigned char>(text[end])))
            return false;
    }
    return true;
}

} // namespace

void AddToHistory(std::vector<std::string>& history, const std::string& text)
{
    if (std::find(history.begin(), history.end(), text) == history.end())
        history.push_back(text);
}

std::optional<TextMatch> FindForward(std::string_view text, std::string_view what, unsigned flags, std::size_t from)
{
    if (what.empty() || what.size() > text.size())
        return std::nullopt;
    // The size test above keeps this from wrapping below zero. With 10 bytes of text and 3 to
    // find, the last start is 7, and a `from` of 8 finds nothing.
    const std::size_t last = text.size() - what.size();
    for (std::size_t at = from; at <= last; ++at)
        if (MatchesAt(text, what, flags, at))
            return TextMatch{at, at + what.size()};
    return std::nullopt;
}

std::optional<TextMatch> FindBackward(std::string_view text, std::string_view what, unsigned flags, std::size_t before)
{
    if (what.empty() || what.size() > text.size())
        return std::nullopt;
    // The loop steps down before it tests, so this is one more than the first start tried. With 10
    // bytes of text and 3 to find the cap is 8 and position 7 comes first; a `before` of 5 begins
    // at 4.
    std::size_t at = std::min(before, text.size() - what.size() + 1);
    while (at > 0) {
        --at;
        if (MatchesAt(text, what, flags, at))
            return TextMatch{at, at + what.size()};
    }
    return std::nullopt;
}

std::optional<TextMatch> FindFirst(std::string_view text, std::string_view what, unsigned flags)
{
    return FindForward(text, what, flags, 0);
}

std::optional<TextMatch> FindNext(std::string_view text, std::string_view what, unsigned flags,
                                  const TextMatch& current)
{
    const std::optional<TextMatch> found = (flags & kFindBackwards) != 0
        ? FindBackward(text, what, flags, current.start)
        : FindForward(text, what, flags, current.end);
    if (found || (flags & kFindWrapAround) == 0)
        return found;
    return FindFirst(text, what, flags);
}

bool IsMatch(std::string_view text, std::string_view what, unsigned flags, const TextMatch& selection)
{
    return !what.empty() && selection.end >= selection.start && selection.end - selection.start == what.size() &&
        MatchesAt(text, what, flags, selection.start);
}

ReplaceStep PlanReplace(std::string_view text, std::string_view what, std::string_view with, unsigned flags,
                        const TextMatch& selection)
{
    ReplaceStep step;
    if (!IsMatch(text, what, flags, selection)) {
        step.next = FindNext(text, what, flags, selection);
        return step;
    }
    step.replace = true;
    // The next match is sought in a copy that already holds the replacement, so its positions hold
    // only after the caller has replaced the selection. A match at 4 replaced by three bytes lets
    // a forward search go on at 7.
    std::string replaced(text.substr(0, selection.start));
    replaced.append(with);
    replaced.append(text.substr(selection.end));
    step.next = FindNext(replaced, what, flags, TextMatch{selection.start, selection.start + with.size()});
    return step;
}

std::string ReplaceAll(std::string_view text, std::string_view what, std::string_view with, unsigned flags,
                       std::size_t* replaced)
{
    std::size_t count = 0;
    std::string result;
    std::size_t copied = 0;
    // The search stays in the original text, so inserted text is not searched again. Replacing
    // "aa" by "b" in "aaa" gives "ba" with a count of 1.
    for (std::optional<TextMatch> match = FindForward(text, what, flags, 0); match;
         match = FindForward(text, what, flags, match->end)) {
        result.append(text.substr(copied, match->start - copied));
        result.append(with);
        copied = match->end;
        ++count;
    }
    result.append(text.substr(copied));
    if (replaced != nullptr)
        *replaced = count;
    return result;
}

} // namespace qvx::editor
