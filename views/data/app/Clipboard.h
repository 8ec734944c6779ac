#pragma once

#include <string>

namespace qvx::app::dataview {

// Puts a copy on the clipboard in two forms: the plain text (UTF-8) and the
// Rich Text ("text/rtf"). The clipboard is opened only for the hand-over.
// False when it cannot be opened.
bool PutTextAndRtfOnClipboard(const std::string& plainUtf8, const std::string& rtf);

} // namespace qvx::app::dataview
