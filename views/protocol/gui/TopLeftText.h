#pragma once
// A box's text drawn at the top left of its rectangle, as DrawLabel draws it there.

#include <wx/dc.h>

namespace qvx::protocol {

// A single line without a mnemonic mark goes straight to the context's graphics, as
// DrawText would send it, but without the text measured again for the context's
// bounding box (which nothing here reads): a second text layout for every text.
// Anything else goes through DrawLabel.
void DrawTopLeft(wxDC& dc, const wxString& text, int x, int y, int width, int height);

} // namespace qvx::protocol
