#pragma once

#include "libqvxcommon/gui/DrawnBitmap.h"

#include <wx/bitmap.h>
#include <wx/colour.h>
#include <wx/gdicmn.h>

#include <functional>

class wxGraphicsContext;

namespace qvx::app {

// The pictures of the standard view tools, drawn by the program: one glyph
// per tool id (5006, 1005-1007, 1001-1003, 5002, 5105, 1009, 1010, 5137,
// 5138, 5106, 5107, 5007, 5008, 5031, 5033, 5035, 5125, 5042, 5041) on a
// transparent ground, so the tool bar's band shows through. The hover and
// pressed looks are the kvw buttons' own frames.
struct ToolPictures {
    wxBitmap normal;
    wxBitmap disabled;
};

ToolPictures DrawToolPictures(int toolId, const wxSize& size);

// The framework's other small pictures are drawn the same way.
using qvx::common::DrawTransparentBitmap;

} // namespace qvx::app
