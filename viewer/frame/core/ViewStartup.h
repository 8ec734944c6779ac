#pragma once

#include "viewer/frame/core/ArgumentMap.h"

#include <wx/string.h>

#include <cstdint>

namespace qvx::app {

// What a viewer's application hands to its frame: the options as the view's
// state, the server's process id (-x), the language passed on to programs the
// view starts (0 system, 1 English, 2 German) and the folder the view's own
// program was started from (further instances of the view start from there).
struct ViewStartup {
    ArgumentMap arguments;
    std::int32_t serverPid = 0;
    std::int32_t language = 0;
    wxString programFolder;
};

} // namespace qvx::app
