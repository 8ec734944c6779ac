/*
 * Sets up the toolkit's file chooser for one file kind and passes the user's choice through
 * FileDialogRules before anyone gets a path. AskPath runs the whole sequence: build the dialog,
 * show it modally, then let ChosenPath decide. A caller sees either a usable path or an empty
 * string.
 */
#include "server/dialogs/FileDialog.h"

#include "server/settings/DesktopFolder.h"

#include <wx/msgdlg.h>

namespace qvx::server {

namespace {

long StyleOf(FileKind kind)
{
    switch (kind) {
        case FileKind::OpenProject:
        case FileKind::OpenRecord: return wxFD_OPEN | wxFD_FILE_MUST_EXIST | wxFD_CHANGE_DIR;
        // The overwrite question is asked once by the rules, about the name with its extension.
        case FileKind::SaveProject:
        case FileKind::SaveRecord: return wxFD_SAVE | wxFD_CHANGE_DIR;
        // Unlike the other kinds, opening an example leaves the program's working directory as it
        // is.
        case FileKind::OpenExample: return wxFD_OPEN | wxFD_FILE_MUST_EXIST;
    }
    return wxFD_OPEN;
}

} // namespace

// The base class is constructed before rules_, so its arguments come from temporary rules of the
// same kind and not from the member.
FileDialog::FileDialog(wxWindow* parent, const wxString& message, FileKind kind, const std::string& examplesFolder)
    : wxFileDialog(
          parent, message, wxString::FromUTF8(FileDialogRules(kind).StartFolder(app::DesktopFolder(), examplesFolder)),
          wxString::FromUTF8(FileDialogRules(kind).DefaultName()), wxString::FromUTF8(FileDialogRules(kind).Wildcard()),
          StyleOf(kind), wxDefaultPosition, wxDefaultSize, "filedlg"),
      rules_(kind)
{
}

std::string FileDialog::ChosenPath()
{
    std::string reason;
    const std::string path = rules_.Decide(
        GetPath().utf8_string(),
        [this](const std::string& existing) {
            return wxMessageBox(wxString::Format(_("%s already exists.\nDo you want to replace it?"),
                                                 wxString::FromUTF8(existing)),
                                _("Confirm"), wxYES_NO | wxICON_QUESTION, this) == wxYES;
        },
        &reason);
    // A reason is shown to the user; an empty path without one is returned silently.
    if (path.empty() && !reason.empty())
        wxMessageBox(wxString::FromUTF8(reason), GetMessage(), wxOK | wxICON_WARNING, this);
    return path;
}

bool FileDialog::SelectionExists()
{
    // Answers the overwrite question with yes, so the check opens no message box.
    return rules_.Decide(GetPath().utf8_string(), [](const std::string&) { return true; }).size() > 0;
}

namespace {

class ToolkitFileDialogs : public FileDialogFactory {
public:
    std::string AskPath(wxWindow* parent, FileKind kind, const std::string& title,
                        const std::string& examplesFolder) override
    {
        // The title arrives untranslated and is looked up here, at run time.
        FileDialog dialog(parent, wxGetTranslation(wxString::FromUTF8(title)), kind, examplesFolder);
        if (dialog.ShowModal() != wxID_OK)
            return {};
        return dialog.ChosenPath();
    }
};

} // namespace

std::unique_ptr<FileDialogFactory> MakeFileDialogFactory()
{
    return std::make_unique<ToolkitFileDialogs>();
}

} // namespace qvx::server
