#include "viewer/frame/gui/AboutBox.h"

#include "libqvxcommon/core/Version.h"
#include "libqvxcommon/gui/OwnButtonLabel.h"

#include <wx/aboutdlg.h>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/generic/aboutdlgg.h>
#include <wx/intl.h>

namespace qvx::app {

void ShowViewAboutBox(wxFrame* frame, const wxString& name, const wxString& descriptionPrefix)
{
    const wxString shortVersion = wxString::FromUTF8(qvx::common::GetVersionText(true));
    wxAboutDialogInfo info;
    if (frame != nullptr)
        info.SetIcon(frame->GetIcon());
    info.SetName(name);
    info.SetVersion(shortVersion);
    info.SetCopyright(_("(c) Lintavo. All rights reserved."));
    info.SetWebSite("https://www.lintavo.example/qvx/downloads", _("Program updates and downloads"));
    info.SetDescription(descriptionPrefix + shortVersion + _("\nBuild: ") +
                        wxString::FromUTF8(qvx::common::GetVersionText(false)));
    // Not GTK's own about dialog: that writes its title and button in GTK's
    // words and the process's language, not in the program's.
    wxGenericAboutDialog dialog(info, frame);
    dialog.SetTitle(wxString::Format(_("About %s"), name));
    if (auto* close = dynamic_cast<wxButton*>(dialog.FindWindow(wxID_OK)))
        close->SetLabel(_("&Close"));
    ShowOwnLabels(&dialog);
    dialog.Fit();
    dialog.CentreOnParent();
    dialog.ShowModal();
}

} // namespace qvx::app
