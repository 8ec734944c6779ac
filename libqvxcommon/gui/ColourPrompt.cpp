/*
 * Asks for a colour through one process-wide picker function: while none is set, the toolkit's
 * dialog asks, otherwise the set function answers in its place.
 */
#include "libqvxcommon/gui/ColourPrompt.h"

#include <wx/colordlg.h>

namespace qvx::common {

namespace {

ColourPicker& ColourPickerInUse()
{
    static ColourPicker picker;
    return picker;
}

} // namespace

wxColour PickColour(wxWindow* parent, const wxColour& initial, const wxString& caption)
{
    return ColourPickerInUse() ? ColourPickerInUse()(parent, initial, caption) : wxGetColourFromUser(parent, initial, caption);
}

void SetColourPicker(ColourPicker picker)
{
    ColourPickerInUse() = std::move(picker);
}

} // namespace qvx::common
