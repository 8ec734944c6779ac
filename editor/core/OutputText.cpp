/*
 * Validity is checked first because wxString::FromUTF8 gives an empty string for bytes that are
 * not UTF-8.
 */
#include "editor/core/OutputText.h"

#include "libqvxcommon/core/TextEncoding.h"

namespace qvx::editor {

wxString LuaOutputText(std::string_view bytes)
{
    if (qvx::common::IsValidUtf8(bytes))
        return wxString::FromUTF8(bytes.data(), bytes.size());
    return wxString(bytes.data(), wxConvISO8859_1, bytes.size());
}

} // namespace qvx::editor
