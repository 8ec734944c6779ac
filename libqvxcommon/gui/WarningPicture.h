#pragma once

#include <wx/bitmap.h>

namespace qvx::common {

// The sign of the questions about unsaved changes (the script editor's and the
// switch editor's): a dark grey warning triangle with a white exclamation
// mark, 48 x 45, on a transparent ground.
wxBitmap WarningPicture();

} // namespace qvx::common
