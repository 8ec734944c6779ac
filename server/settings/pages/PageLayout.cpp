/*
 * Builds the boxes and labels the settings pages share, reads a choice with a fallback, and closes
 * the dialog around a control.
 */
#include "server/settings/pages/PageLayout.h"

#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

namespace qvx::app::settings {

wxStaticBoxSizer* MakeBox(wxWindow* parent, const wxString& title, int orient)
{
    return new wxStaticBoxSizer(orient, parent, title);
}

wxStaticText* MakeLabel(wxWindow* parent, const wxString& text, int id)
{
    return new wxStaticText(parent, id, text);
}

int SelectionOr(const wxChoice* choice, int fallback)
{
    const int selection = choice->GetSelection();
    return selection == wxNOT_FOUND ? fallback : selection;
}

void EndDialogOf(wxWindow* inside, int result)
{
    auto* dialog = dynamic_cast<wxDialog*>(wxGetTopLevelParent(inside));
    if (!dialog)
        return;
    // EndModal is valid just for a dialog that is running modally; a modeless one keeps the result
    // as its return code and is hidden, not destroyed.
    if (dialog->IsModal()) {
        dialog->EndModal(result);
    } else {
        dialog->SetReturnCode(result);
        dialog->Hide();
    }
}

} // namespace qvx::app::settings
