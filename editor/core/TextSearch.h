#pragma once
// Find and replace over a page's text as bytes (the control's UTF-8); the
// positions are the control's positions.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qvx::editor {

// The option bits of the find dialog.
enum FindFlag : unsigned {
    kFindBackwards = 1,
    kFindWholeWord = 2,
    kFindMatchCase = 4,
    kFindWrapAround = 8,
};

// What each page remembers of its searches.
struct FindReplaceState {
    unsigned flags = 0;
    std::string findText;
    std::string replaceText;
    std::vector<std::string> findHistory;
    std::vector<std::string> replaceHistory;
};

struct TextMatch {
    std::size_t start = 0;
    std::size_t end = 0;
    bool operator==(const TextMatch&) const = default;
};

// Adds the text as the last item unless an item equals it exactly.
void AddToHistory(std::vector<std::string>& history, const std::string& text);

// The first match that starts at `from` or later; without kFindMatchCase
// ASCII letters match either case; with kFindWholeWord the match has no word
// character (letter, digit, "_", any byte of a multi-byte character) on
// either side. An empty search text matches nothing.
std::optional<TextMatch> FindForward(std::string_view text, std::string_view what, unsigned flags, std::size_t from);
// The last match that starts before `before`.
std::optional<TextMatch> FindBackward(std::string_view text, std::string_view what, unsigned flags, std::size_t before);

// The dialog's first "Find": forward from the top, whatever the direction.
std::optional<TextMatch> FindFirst(std::string_view text, std::string_view what, unsigned flags);
// Each later "Find": backwards from the current match's start, or forward
// from its end; when nothing is found, with wrap around, the first match.
std::optional<TextMatch> FindNext(std::string_view text, std::string_view what, unsigned flags,
                                  const TextMatch& current);

// The selection is a match of the search text, as Find matches it.
bool IsMatch(std::string_view text, std::string_view what, unsigned flags, const TextMatch& selection);

// What "Replace" does with the selection. Only a match is replaced; then the
// next match after the replacement (in the text as replaced) is selected.
// Any other selection stays as it is, and the next match, as Find next finds
// it, is selected; without one nothing changes.
struct ReplaceStep {
    bool replace = false;
    std::optional<TextMatch> next;
};
ReplaceStep PlanReplace(std::string_view text, std::string_view what, std::string_view with, unsigned flags,
                        const TextMatch& selection);

// Every match from left to right replaced (the search goes on after each
// replacement), honouring match case and whole word; the count in `replaced`.
std::string ReplaceAll(std::string_view text, std::string_view what, std::string_view with, unsigned flags,
                       std::size_t* replaced = nullptr);

} // namespace qvx::editor
