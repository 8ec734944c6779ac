// The display-bound parts of WindowGeometry (the parsing is headless, in core/).
#include "libqvxcommon/core/WindowGeometry.h"

#include "libqvxcommon/core/TextEncoding.h"

#include <wx/gdicmn.h>
#include <wx/string.h>

namespace qvx::common {

// A geometry made from a position and a size is valid at once; nothing is clamped here.
WindowGeometry::WindowGeometry(const wxPoint& position, const wxSize& size)
    : valid_(true), rect_{position.x, position.y, size.GetWidth(), size.GetHeight()}
{
}

GeometryRect WindowGeometry::ClampToDisplay(const GeometryRect& r)
{
    const wxSize display = wxGetDisplaySize();
    return ClampToSize(r, display.GetWidth(), display.GetHeight());
}

bool WindowGeometry::FromArgument(const wxString& text)
{
    // The display size is read on each call, so a changed resolution counts the next time. The
    // overload called below takes it as plain numbers and UTF-8 text, and its result is passed on.
    const wxSize display = wxGetDisplaySize();
    return FromArgument(ToUtf8(text), display.GetWidth(), display.GetHeight());
}

wxPoint WindowGeometry::Position() const
{
    return wxPoint(rect_.x, rect_.y);
}

wxSize WindowGeometry::Size() const
{
    return wxSize(rect_.width, rect_.height);
}

} // namespace qvx::common
