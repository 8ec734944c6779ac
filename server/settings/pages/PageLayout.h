#pragma once
// The small pieces every settings page is built from.

#include <wx/sizer.h>
#include <wx/string.h>

class wxChoice;
class wxStaticText;
class wxWindow;

namespace qvx::app::settings {

// Static labels of the pages all carry this identifier.
constexpr int LabelId = 10000;

// A titled box; its static box is the parent of the controls inside it.
wxStaticBoxSizer* MakeBox(wxWindow* parent, const wxString& title, int orient = wxVERTICAL);
wxStaticText* MakeLabel(wxWindow* parent, const wxString& text, int id = LabelId);

// The choice's selection, or `fallback` when it has none.
int SelectionOr(const wxChoice* choice, int fallback);

// Ends the dialog that holds `inside` with `result`, modal or not.
void EndDialogOf(wxWindow* inside, int result);

} // namespace qvx::app::settings
