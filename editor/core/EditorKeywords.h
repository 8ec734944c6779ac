#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qvx::editor {

// A script may name words that its page colours as the second keyword set:
//   -- __EDITOR_KEYWORDS__="alpha beta"
// The list is what follows the marker, "=" and a double quote up to the first
// closing double quote, holding neither a backslash nor ")"; none when the
// script has no such list.
std::optional<std::string> ScanEditorKeywords(std::string_view text);

} // namespace qvx::editor
