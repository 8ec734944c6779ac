/*
 * The list is found by a plain text search, so the marker counts in code as well as in comments.
 */
#include "editor/core/EditorKeywords.h"

namespace qvx::editor {

std::optional<std::string> ScanEditorKeywords(std::string_view text)
{
    constexpr std::string_view kOpening = "__EDITOR_KEYWORDS__=\"";
    for (std::size_t at = text.find(kOpening); at != std::string_view::npos; at = text.find(kOpening, at + 1)) {
        const std::size_t start = at + kOpening.size();
        for (std::size_t i = start; i < text.size(); ++i) {
            const char c = text[i];
            if (c == '"')
                return std::string(text.substr(start, i - start));
            // This marker is given up, but the outer loop goes on to the next one.
            if (c == '\\' || c == ')')
                break;
        }
    }
    return std::nullopt;
}

} // namespace qvx::editor
