#pragma once

#include "views/event/core/QvxFinder.h"
#include "views/event/core/SearchRule.h"

#include <wx/string.h>

#include <array>
#include <optional>

namespace qvx::app::eventview {

// A search as the "Level Finder" asks for it: the rule parsed with the
// record's eight signal names, and where the finder starts.
struct SearchPlan {
    SearchRule rule;
    FinderStart start;
};

// Why a rule does not parse: the line (0 = the first) and its first word
// that is no term (empty when the line holds only "OR: " or "AND: ").
struct RuleError {
    int line = -1;
    wxString term;
};

// Start: from `from` (the first event, or the cursor's). Nothing when the rule
// does not parse (`failedLine` then names the line, `error` says why).
std::optional<SearchPlan> PlanStart(const wxString& text, const std::array<wxString, 8>& signalNames, uint32_t from,
                                    int* failedLine = nullptr, RuleError* error = nullptr);

// Next, after the last match: a rule of one line goes on one event after it;
// a rule of several lines (as parsed: a line that begins with a tab counts)
// starts at the match itself, which may begin the next sequence, but is not
// found there again.
std::optional<SearchPlan> PlanNext(const wxString& text, const std::array<wxString, 8>& signalNames, uint32_t lastMatch,
                                   int* failedLine = nullptr, RuleError* error = nullptr);

} // namespace qvx::app::eventview
