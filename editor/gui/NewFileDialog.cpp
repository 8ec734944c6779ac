/*
 * Asks for the kind and name of a new script and turns them into a path. The constructor proposes
 * a free name, and OnOk lets the dialog end only when GetFileName yields a path. The caller reads
 * the result through the same GetFileName, so the check and the answer follow the same rule.
 * Nothing is created on disk here.
 */
#include "editor/gui/NewFileDialog.h"

#include "editor/core/ScriptPaths.h"
#include "libqvxcommon/gui/OwnButtonLabel.h"

#include <wx/button.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>

namespace qvx::editor {

NewFileDialog::NewFileDialog(wxWindow* parent, wxWindowID id, const wxString& title, const wxString& baseFolder,
                             const wxPoint& pos, const wxSize& size)
    : wxDialog(parent, id, title, pos, size, wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX, "dialog"),
      baseFolder_(baseFolder.utf8_string())
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(new wxStaticText(this, kTextId, _("Create a new code framework")), 0, wxEXPAND | wxALL, 5);
    auto* grid = new wxFlexGridSizer(2, 0, 0);
    grid->AddGrowableCol(1);
    grid->Add(new wxStaticText(this, kTextId, _("Script used by")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    // These texts are not translated, because GetKind passes the chosen one on as a part of the
    // script's path.
    const wxString kinds[] = {"DataView", "ProtocolView", "Modules", "Trigger"};
    kind_ = new wxChoice(this, kKindId, wxDefaultPosition, wxSize(100, -1), 4, kinds);
    grid->Add(kind_, 1, wxEXPAND | wxALL, 5);
    grid->Add(new wxStaticText(this, kTextId, _("Script name")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    name_ = new wxTextCtrl(this, kNameId, wxEmptyString, wxDefaultPosition, wxSize(200, -1));
    grid->Add(name_, 1, wxEXPAND | wxALL, 5);
    top->Add(grid, 0, wxEXPAND | wxALL, 5);
    top->Add(new wxStaticLine(this, kLineId, wxDefaultPosition, wxSize(20, -1)), 0, wxEXPAND | wxALL, 5);
    top->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 5);
    // Comes before the fit, so that the sizer measures the labels as this call leaves them.
    qvx::app::ShowOwnLabels(this);
    SetSizerAndFit(top);
    name_->SetValue(wxString::FromUTF8(UniqueName()));
    Bind(wxEVT_BUTTON, &NewFileDialog::OnOk, this, wxID_OK);
}

wxString NewFileDialog::GetKind() const
{
    return kind_->GetSelection() == wxNOT_FOUND ? wxString() : kind_->GetStringSelection();
}

// Lists the folder anew at each call, so the answer can differ from the name proposed when the
// dialog opened.
std::string NewFileDialog::UniqueName() const
{
    return UniqueScriptName(ListScriptFiles(baseFolder_), _("NewDocument").utf8_string());
}

// Computed from the controls at each call, so it must be read while the dialog still exists. A
// refused name comes back as an empty string.
std::string NewFileDialog::GetFileName() const
{
    return WizardScriptPath(baseFolder_, GetKind().utf8_string(), name_->GetValue().utf8_string()).value_or("");
}

void NewFileDialog::OnOk(wxCommandEvent& event)
{
    if (GetFileName().empty()) {
        wxMessageBox(_("Please enter a script name without a folder, that does not begin with a dot."), GetTitle(),
                     wxOK | wxICON_WARNING, this);
        // Returning without Skip keeps the toolkit's own OK handling from running, which holds the
        // dialog open; the Skip below lets it close the dialog.
        return;
    }
    event.Skip();
}

} // namespace qvx::editor
