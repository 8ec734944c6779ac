#pragma once

#include "server/core/FileDialogRules.h"

#include <wx/filedlg.h>

#include <memory>
#include <string>

namespace qvx::server {

// The server's one file chooser for projects and record files: a wxFileDialog
// whose folder, proposed name, wildcard and style follow from the file kind.
// Its decisions (forced extension, remembered folder, access checks) are
// FileDialogRules'.
class FileDialog : public wxFileDialog {
public:
    FileDialog(wxWindow* parent, const wxString& message, FileKind kind, const std::string& examplesFolder = {});

    // The chosen path with the extension forced for the save kinds (the folder
    // is remembered); empty when it cannot be used or the user kept a file.
    std::string ChosenPath();
    // Whether the chosen file can be used (readable; writable folder to save).
    bool SelectionExists();

private:
    FileDialogRules rules_;
};

// How the main window asks for a file name; the tests put answers in place of
// the toolkit's chooser.
class FileDialogFactory {
public:
    virtual ~FileDialogFactory() = default;
    // The path to use, after every check; empty when cancelled or refused.
    virtual std::string AskPath(wxWindow* parent, FileKind kind, const std::string& title,
                                const std::string& examplesFolder) = 0;
};

// The factory of the running program: FileDialog, modal.
std::unique_ptr<FileDialogFactory> MakeFileDialogFactory();

} // namespace qvx::server
