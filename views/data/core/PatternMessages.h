#pragma once

#include <wx/string.h>

namespace qvx::app::dataview {

// What is wrong with the find dialog's pattern text, for the user: where and
// why it cannot be read; empty when it is a pattern.
wxString DescribePatternError(const wxString& text);

// One example of each form the pattern accepts, for the dialog.
wxString PatternExamplesText();

// The message of a search that ended without a match.
wxString NotFoundText();

} // namespace qvx::app::dataview
