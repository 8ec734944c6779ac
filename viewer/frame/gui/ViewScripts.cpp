/*
 * Ties a view's script folder to its frame: paths are built from the frame's data folder and the
 * view's folder word, and the editor request goes out through the frame.
 */
#include "viewer/frame/gui/ViewScripts.h"

#include "viewer/frame/core/ScriptFolder.h"
#include "viewer/frame/core/ViewMessages.h"
#include "viewer/frame/gui/LuaErrorDialog.h"
#include "viewer/frame/gui/QvxFrame.h"

#include <wx/intl.h>

namespace qvx::app {

namespace {

// While the frame has no info yet the folder is empty, and the path functions are called with that
// empty string.
wxString DataFolder(const QvxFrame& frame)
{
    return frame.Info() != nullptr ? (*frame.Info())->GetDataFolder() : wxString();
}

} // namespace

wxString ViewScripts::GetScriptFolder() const
{
    return ScriptFolder(DataFolder(frame_), folderWord_);
}

wxString ViewScripts::GetScriptFilePath(const wxString& name) const
{
    return ScriptFilePath(DataFolder(frame_), folderWord_, name);
}

bool ViewScripts::OpenScriptInEditor(const wxString& name)
{
    // Only a result above 0 counts as sent.
    return frame_.SendToServer(kEditScript, ScriptEditorArgument(folderWord_, name)) > 0;
}

void ViewScripts::ShowScriptError(wxString& lastError)
{
    LuaErrorDialog dialog(&frame_, lastError, _("Script Error"), _("Clear error message"), wxOK);
    dialog.ShowModal();
    if (dialog.IsClearChecked())
        lastError.clear();
}

} // namespace qvx::app
