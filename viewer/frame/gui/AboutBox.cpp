/*
 * Collects the view's details in one wxAboutDialogInfo, which the toolkit turns into the box.
 */
#include "viewer/frame/gui/AboutBox.h"

#include "libqvxcommon/core/Version.h"

#include <wx/aboutdlg.h>
#include <wx/frame.h>
#include <wx/intl.h>

namespace qvx::app {

void ShowViewAboutBox(wxFrame* frame, const wxString& name, const wxString& descriptionPrefix)
{
    // The argument picks the form: true gives the short text used here, false the long one on the
    // build line.
    const wxString shortVersion = wxString::FromUTF8(qvx::common::GetVersionText(true));
    wxAboutDialogInfo info;
    // Without a frame the icon stays unset and the box has no parent.
    if (frame != nullptr)
        info.SetIcon(frame->GetIcon());
    info.SetName(name);
    info.SetVersion(shortVersion);
    info.SetCopyright(_("(c) Lintavo. All rights reserved."));
    info.SetWebSite("https://www.lintavo.example/qvx/downloads", _("Program updates and downloads"));
    info.SetDescription(descriptionPrefix + shortVersion + _("\nBuild: ") +
                        wxString::FromUTF8(qvx::common::GetVersionText(false)));
    wxAboutBox(info, frame);
}

} // namespace qvx::app
