// The dialogs and the small commands of the menus and the tool bar.
#include "views/data/app/AppFrame.h"

#include "viewer/frame/gui/AboutBox.h"
#include "viewer/frame/gui/QvxToolbar.h"
#include "views/data/app/DataViewMenus.h"
#include "views/data/app/GotoDialog.h"
#include "views/data/app/InspectDialog.h"
#include "views/data/app/SettingsDialog.h"
#include "views/data/core/DataViewOptions.h"
#include "views/data/core/GotoInput.h"
#include "views/data/dump/wxDump.h"

#include <wx/intl.h>

namespace qvx::app::dataview {

// Serves the small commands of the menus and the tool bar, mostly by opening dialogs. The goto
// dialog and the inspector stay open beside the view and exist at most once: a null pointer means
// closed, opening turns their tool off, and closing destroys the window and turns it on again.
// Goto requests come back as events and end in CentreCursorOn.
void AppFrame::OnNewWindow(wxCommandEvent&)
{
    UpdateArgumentMap();
    OpenAsNewWindow(wxString::FromUTF8(DataViewLanguageArgument(Startup()->language)));
}

void AppFrame::OnOpenGotoDialog(wxCommandEvent&)
{
    if (gotoDialog_ != nullptr)
        return;
    gotoDialog_ = new GotoDialog(this);
    gotoDialog_->Show();
    EnableTool(kGotoAddress, false);
    if (wxMenuBar* bar = GetMenuBar())
        bar->Enable(kGotoAddress, false);
}

void AppFrame::OnGotoAbsolute(wxGotoEvent& event)
{
    // No target means the input gives no address in this view, and the cursor then stays where it
    // is.
    if (const auto target = AbsoluteGotoTarget(event.value, GetViewCount()))
        CentreCursorOn(*target);
}

void AppFrame::OnGotoRelative(wxGotoEvent& event)
{
    // The distance counts from the cursor's cell, not from the first byte shown.
    if (const auto target = RelativeGotoTarget(GetCursorAddress(), event.value, GetViewCount()))
        CentreCursorOn(*target);
}

void AppFrame::OnCloseGotoDialog(wxGotoEvent&)
{
    if (gotoDialog_ == nullptr)
        return;
    gotoDialog_->Hide();
    gotoDialog_->Destroy();
    gotoDialog_ = nullptr;
    EnableTool(kGotoAddress, true);
    if (wxMenuBar* bar = GetMenuBar())
        bar->Enable(kGotoAddress, true);
}

void AppFrame::OnOpenInspector(wxCommandEvent&)
{
    if (inspector_ != nullptr)
        return;
    inspector_ = new InspectDialog(this, *Info(), *Events());
    // Filled before it is shown, so the window opens with the cursor's byte instead of waiting for
    // the next cursor move.
    UpdateInspector(GetCursorEvent());
    inspector_->Show();
    EnableTool(kInspect, false);
}

void AppFrame::OnCloseInspector(wxCommandEvent&)
{
    if (inspector_ == nullptr)
        return;
    inspector_->Hide();
    inspector_->Destroy();
    inspector_ = nullptr;
    EnableTool(kInspect, true);
}

void AppFrame::OnShowRegionDialog(wxCommandEvent&)
{
    ShowRegionDialog();
}

void AppFrame::OnSettings(wxCommandEvent&)
{
    // The dialog gets a pointer to the frame's own settings, so the result of ShowModal is not
    // needed here.
    SettingsDialog_ dialog(this, wxID_ANY, &settings_);
    dialog.ShowModal();
}

void AppFrame::OnAbout(wxCommandEvent&)
{
    ShowViewAboutBox(this, _("Data Monitor"), _("Data Monitor for Lintavo QVX-"));
}

} // namespace qvx::app::dataview
