/*
 * Turns the text of a search into a parsed rule and a start position for the finder. Both planners
 * parse the text anew, so each plan owns a rule at its first line.
 */
#include "views/event/core/SearchPlan.h"

#include "views/event/core/SearchRuleParser.h"

namespace qvx::app::eventview {

namespace {

std::optional<SearchRule> ParseRule(const wxString& text, const std::array<wxString, 8>& names, int* failedLine,
                                    RuleError* error)
{
    SearchRuleParser parser(text);
    // The names must be set before Parse, which looks up level terms by them.
    for (int i = 0; i < 8; ++i)
        parser.SetSignalName(i, names[static_cast<std::size_t>(i)]);
    SearchRule rule;
    const bool parsed = parser.Parse(rule);
    // Both outputs are written on success too, so the returned optional is what tells whether the
    // rule parsed.
    if (failedLine)
        *failedLine = parser.FailedLine();
    if (error)
        *error = RuleError{parser.FailedLine(), parser.FailedTerm()};
    if (!parsed)
        return std::nullopt;
    return rule;
}

} // namespace

std::optional<SearchPlan> PlanStart(const wxString& text, const std::array<wxString, 8>& signalNames, uint32_t from,
                                    int* failedLine, RuleError* error)
{
    std::optional<SearchRule> rule = ParseRule(text, signalNames, failedLine, error);
    if (!rule)
        return std::nullopt;
    return SearchPlan{std::move(*rule), FinderStart{.number = from}};
}

std::optional<SearchPlan> PlanNext(const wxString& text, const std::array<wxString, 8>& signalNames, uint32_t lastMatch,
                                   int* failedLine, RuleError* error)
{
    std::optional<SearchRule> rule = ParseRule(text, signalNames, failedLine, error);
    if (!rule)
        return std::nullopt;
    const bool severalLines = rule->LineCount() > 1;
    // After a match at 41, a one-line rule starts at 42 and a longer one at 41. Widening before
    // the addition keeps 4294967295 + 1 from wrapping to 0.
    FinderStart start{.number = severalLines ? uint64_t{lastMatch} : uint64_t{lastMatch} + 1,
                      .passOverStartMatch = severalLines};
    return SearchPlan{std::move(*rule), start};
}

} // namespace qvx::app::eventview
