#pragma once

#include <wx/string.h>

namespace qvx::app {

class QvxFrame;

// What the views that run user scripts (the data and the protocol view) share:
// where a script of theirs lives, how they ask the server to open one in the
// script editor (control message 40 with the path relative to Templates) and
// how they show the last script error.
class ViewScripts {
public:
    // folderWord: the view's folder below Templates ("DataView").
    ViewScripts(QvxFrame& frame, const wxString& folderWord) : frame_(frame), folderWord_(folderWord) {}

    wxString GetScriptFolder() const;
    wxString GetScriptFilePath(const wxString& name) const;
    bool OpenScriptInEditor(const wxString& name);
    // The error in a LuaErrorDialog ("Script Error", "Clear error message",
    // OK); ticked, the error text becomes empty.
    void ShowScriptError(wxString& lastError);

private:
    QvxFrame& frame_;
    wxString folderWord_;
};

} // namespace qvx::app
