#pragma once

#include <wx/stdpaths.h>

namespace kvw {

// The toolkit's standard paths plus the user's desktop folder.
class wxStandardPaths : public ::wxStandardPaths {
public:
    wxStandardPaths() = default;
    ~wxStandardPaths() override = default;

    // The XDG desktop folder (user-dirs.dirs, else ~/Desktop) when it exists,
    // else the home folder.
    static wxString GetDesktopDir();
};

} // namespace kvw
