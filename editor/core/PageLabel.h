#pragma once

#include <string>

namespace qvx::editor {

// A tab's label with the "*" of unsaved changes added or taken away.
inline std::string MarkedLabel(const std::string& label, bool modified)
{
    const bool marked = !label.empty() && label.front() == '*';
    if (modified && !marked)
        return "*" + label;
    if (!modified && marked)
        return label.substr(1);
    return label;
}

} // namespace qvx::editor
