#pragma once

#include <wx/string.h>

#include <string_view>

namespace qvx::editor {

// A line of Lua output or an error text for the output window: UTF-8 as it
// is, anything else byte by byte as Latin-1, so no line shows up empty.
wxString LuaOutputText(std::string_view bytes);

} // namespace qvx::editor
