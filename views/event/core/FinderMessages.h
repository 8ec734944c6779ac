#pragma once

#include "views/event/core/SearchPlan.h"

#include <wx/string.h>

namespace qvx::app::eventview {

// What is wrong with a rule of the "Level Finder", for the user: the line
// (counted from 1), the word that is no condition, and an example of each
// kind of condition.
wxString RuleErrorText(const RuleError& error);

// The message of a search that ended without a match.
wxString NotFoundText();

} // namespace qvx::app::eventview
