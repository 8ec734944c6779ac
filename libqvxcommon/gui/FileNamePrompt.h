#pragma once

#include "libqvxcommon/files/FileChoice.h"

#include <wx/string.h>
#include <wx/window.h>

#include <functional>

namespace qvx::common {

// What a program asks for when it wants a file name from the user.
struct FileNameRequest {
    wxWindow* parent = nullptr;
    wxString title;
    wxString folder;
    wxString name;
    wxString wildcard;
    bool save = true;
};

// Every file question of the programs goes through one replaceable function,
// so tests answer it without a GTK chooser (which a modal-dialog hook can end
// but never fill in). It returns the chosen path, or "" when cancelled.
using FileNamePicker = std::function<wxString(const FileNameRequest&)>;

// The toolkit's chooser. Its own overwrite prompt stays off: the program asks
// about the file it will really write (see FileChoice).
wxString ShowFileChooser(const FileNameRequest& request);
// The chooser, or what a test put in its place.
wxString PickFileName(const FileNameRequest& request);
// An empty picker puts the chooser back.
void SetFileNamePicker(FileNamePicker picker);

// The one "replace it?" question about a file that exists; true: replace it.
bool ConfirmReplaceFile(const wxString& path, const wxString& title, wxWindow* parent);

// The save question as a whole: the name, the forced extension, one "replace
// it?" question when that file exists, and a message box when its folder
// cannot be written. The path to write, or "" when nothing is to be written.
wxString ChooseSaveFile(const FileNameRequest& request, const FileChoice& choice);

} // namespace qvx::common
