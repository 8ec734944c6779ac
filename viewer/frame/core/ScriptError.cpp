/*
 * Splits an error text of the form chunk:line:message, returning the parts as constructed for any
 * other shape. The chunk name is given rather than searched for, so it may itself contain colons.
 */
#include "viewer/frame/core/ScriptError.h"

namespace qvx::app {

ScriptErrorParts ParseScriptError(std::string_view text, std::string_view chunkName)
{
    ScriptErrorParts parts;
    if (chunkName.empty() || text.size() <= chunkName.size() || text.substr(0, chunkName.size()) != chunkName ||
        text[chunkName.size()] != ':')
        return parts;
    std::size_t end = chunkName.size() + 1;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9')
        ++end;
    // At least one digit and a closing colon are required. For chunk "main", "main:12: bad" stops
    // here with end at 7, giving line "12" and message " bad", leading blank included.
    if (end == chunkName.size() + 1 || end >= text.size() || text[end] != ':')
        return parts;
    parts.hasLine = true;
    parts.chunk = std::string(chunkName);
    parts.line = std::string(text.substr(chunkName.size() + 1, end - chunkName.size() - 1));
    parts.message = std::string(text.substr(end + 1));
    return parts;
}

} // namespace qvx::app
