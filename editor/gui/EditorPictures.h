#pragma once

#include <wx/bitmap.h>

namespace qvx::editor {

// The 24 x 24 picture of a tool of the editor's tool bar (ids 10000-10012),
// drawn by the program on a transparent ground.
wxBitmap EditorToolPicture(int toolId);

// The 48 x 48 pictures of the settings pages: 0 a pencil (Editor), 1 the
// letters a, b, c (Font), 2 a fan of colour swatches (Colours).
wxBitmap SettingsPagePicture(int page);

} // namespace qvx::editor
