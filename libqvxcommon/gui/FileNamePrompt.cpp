/*
 * Asks for file names through a replaceable picker and falls back to the toolkit's dialog when
 * none is set. For saving, the picked name goes to the FileChoice, which decides the path and
 * calls back for the replace question; only an accepted path is returned.
 */
#include "libqvxcommon/gui/FileNamePrompt.h"

#include <wx/filedlg.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>

#include <utility>

namespace qvx::common {

namespace {

FileNamePicker& FileNamePickerInUse()
{
    // Created at first use, so a picker can be set even during static initialisation.
    static FileNamePicker picker;
    return picker;
}

} // namespace

wxString ShowFileChooser(const FileNameRequest& request)
{
    const long style = request.save ? wxFD_SAVE : (wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    wxFileDialog dialog(request.parent, request.title, request.folder, request.name, request.wildcard, style,
                        wxDefaultPosition, wxDefaultSize, "filedlg");
    return dialog.ShowModal() == wxID_OK ? dialog.GetPath() : wxString();
}

wxString PickFileName(const FileNameRequest& request)
{
    return FileNamePickerInUse() ? FileNamePickerInUse()(request) : ShowFileChooser(request);
}

void SetFileNamePicker(FileNamePicker picker)
{
    FileNamePickerInUse() = std::move(picker);
}

bool ConfirmReplaceFile(const wxString& path, const wxString& title, wxWindow* parent)
{
    const wxString text = wxString::Format(_("The file %s exists already.\nDo you want to replace it?"), path);
    // No is the default button, so a hasty Enter does not replace the file.
    return wxMessageBox(text, title, wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION | wxCENTRE, parent) == wxYES;
}

wxString ChooseSaveFile(const FileNameRequest& request, const FileChoice& choice)
{
    const wxString chosen = PickFileName(request);
    // A cancelled prompt arrives here as an empty string. The question names the path that
    // DecideSave passes in, which may differ from the name picked.
    const SaveChoice decision = choice.DecideSave(chosen.utf8_string(), [&request](const std::string& path) {
        return ConfirmReplaceFile(wxString::FromUTF8(path), request.title, request.parent);
    });
    // Only a refusal shows a message; other outcomes that are not a save return the empty string
    // silently.
    if (decision.outcome == SaveChoice::Outcome::Refused)
        wxMessageBox(wxString::Format(_("Cannot save the file: %s"), wxString::FromUTF8(decision.reason)),
                     request.title, wxOK | wxICON_ERROR | wxCENTRE, request.parent);
    return decision.IsSave() ? wxString::FromUTF8(decision.path) : wxString();
}

} // namespace qvx::common
