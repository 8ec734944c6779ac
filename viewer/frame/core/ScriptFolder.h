#pragma once

#include <wx/string.h>

#include <vector>

namespace qvx::app {

// Where the views that run user scripts (the data and the protocol view) keep
// them: the data folder's "Templates", then the view's folder word
// ("DataView"), then the script name and ".qvxtml". Paths use "/".

// The names of the scripts of a folder: every file "*.qvxtml" (no folders),
// without its extension, in ascending byte order (upper case first). Empty
// when the folder cannot be read.
std::vector<wxString> ListScripts(const wxString& folder);

// data folder + "/Templates"
wxString TemplatesFolder(const wxString& dataFolder);
// The script folder of a view.
wxString ScriptFolder(const wxString& dataFolder, const wxString& viewFolderWord);
// The full path of script `name` of a view.
wxString ScriptFilePath(const wxString& dataFolder, const wxString& viewFolderWord, const wxString& name);
// templates + "/Modules/?.qvxtml": the interpreter's package path entry.
wxString LuaModulePath(const wxString& dataFolder);
// The arguments of control message 40: the script relative to Templates,
// "DataView/name.qvxtml".
wxString ScriptEditorArgument(const wxString& viewFolderWord, const wxString& name);

} // namespace qvx::app
