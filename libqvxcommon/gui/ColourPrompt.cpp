#include "libqvxcommon/gui/ColourPrompt.h"

#include <wx/colordlg.h>

namespace qvx::common {

namespace {

ColourPicker& Picker()
{
    static ColourPicker picker;
    return picker;
}

} // namespace

wxColour PickColour(wxWindow* parent, const wxColour& initial, const wxString& caption)
{
    return Picker() ? Picker()(parent, initial, caption) : wxGetColourFromUser(parent, initial, caption);
}

void SetColourPicker(ColourPicker picker)
{
    Picker() = std::move(picker);
}

} // namespace qvx::common
