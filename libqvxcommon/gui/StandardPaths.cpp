/*
 * Forwards the desktop folder query to the shared file path helper.
 */
#include "libqvxcommon/gui/StandardPaths.h"

#include "libqvxcommon/files/FilePaths.h"

namespace kvw {

wxString wxStandardPaths::GetDesktopDir()
{
    return qvx::common::GetDesktopFolder();
}

} // namespace kvw
