/*
 * Joins the LED panel to the record: the frame's callbacks hand the current line state, or a
 * published event or time, to the follower and pass the state it returns on to the panel. An empty
 * result leaves the panel's line states as they were. The sync and view modes start from the
 * arguments "-s" and "-m", change with the tool bar and are written back under the same keys. The
 * tool bar and the panel exist only in a frame that is attached.
 */
#include "ledtest/AppFrame.h"

#include "ledtest/wxControlPanel.h"
#include "libqvxcommon/gui/AppBitmap.h"
#include "viewer/frame/gui/AboutBox.h"
#include "viewer/frame/gui/QvxToolbar.h"

#include <wx/accel.h>
#include <wx/intl.h>
#include <wx/sizer.h>

namespace qvx::ledtest {

using qvx::app::QvxToolbar;
using qvx::app::wxQvxToolbarEvent;
using qvx::common::LineState;
using qvx::common::LogEvent;

namespace {

// Codes 1 and 3 give the eight-row panel; any other code, such as 0 or 2, gets the ground row as
// well.
bool IsRs485(std::int32_t modelCode)
{
    return modelCode == 1 || modelCode == 3;
}

} // namespace

AppFrame::AppFrame(qvx::app::ViewStartup* startup, const wxString& title, const wxPoint& pos, const wxSize& size,
                   long style)
    : QvxFrame(nullptr, wxID_ANY, startup, title, pos, size, style)
{
    // The lines below read the record's info, so an unattached frame stops here with toolbar_ and
    // panel_ still null.
    if (!IsAttached())
        return;
    SetIcons(qvx::common::CreateAppIconBundle());

    const qvx::app::ArgumentMap& arguments = startup->arguments;
    viewMode_ = static_cast<int>(arguments.GetNumber("-m", 0));
    follower_.SetSyncMode(static_cast<int>(arguments.GetNumber("-s", 1)));

    const bool rs485 = IsRs485((*Info())->ModelCode());
    auto* column = new wxBoxSizer(wxVERTICAL);
    toolbar_ = new QvxToolbar(this, wxID_ANY, kToolbarFlags);
    column->Add(toolbar_, 0, wxEXPAND);
    panel_ = new wxControlPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, rs485);
    column->Add(panel_, 1, wxEXPAND);
    SetSizer(column);
    // Replaces the size passed in: without the ground row the window is one row of 20 pixels
    // lower, 230 instead of 250.
    SetClientSize(wxSize(180, rs485 ? 230 : 250));
    toolbar_->SetModes(follower_.SyncMode(), viewMode_);
    // Needs panel_, so it runs only after the panel was created.
    OnSignalNamesChanged();

    wxAcceleratorEntry keys[] = {
        {wxACCEL_CTRL, 'A', wxID_ABOUT},
        {wxACCEL_NORMAL, WXK_F1, wxID_HELP_CONTENTS},
        {wxACCEL_CTRL, 'Q', wxID_EXIT},
    };
    SetAcceleratorTable(wxAcceleratorTable(3, keys));
    Bind(wxEVT_MENU, &AppFrame::OnAbout, this, wxID_ABOUT);
    Bind(wxEVT_MENU, &AppFrame::OnAbout, this, wxID_PROPERTIES);
    Bind(qvx::app::wxEVT_TOOLBAR_SYNC, &AppFrame::OnSyncTool, this);
    Bind(qvx::app::wxEVT_TOOLBAR_VIEW, &AppFrame::OnViewTool, this);
    SetReady();
    panel_->SetFocus();
    SetHelpTopic("Ledtester");
}

void AppFrame::ShowState(const std::optional<LineState>& state)
{
    if (!state)
        return;
    panel_->SetLineStates(state->logic, state->valid);
    panel_->Refresh(false);
}

void AppFrame::OnTick(bool)
{
    // A record without events is reported as empty, which makes the follower show no line as
    // driven whatever the current state says.
    ShowState(follower_.OnTick((*Info())->CurrentLineState(), Events()->Count() == 0));
}

void AppFrame::OnInfoChanged()
{
    ShowState(follower_.OnNewRecord((*Info())->CurrentLineState(), Events()->Count() == 0));
}

void AppFrame::OnSyncSelection(const LogEvent& first, const LogEvent&)
{
    const auto state = follower_.OnSyncSelection(first, *Events());
    if (state)
        panel_->SetLineStates(state->logic, state->valid);
    panel_->Refresh(false);
}

void AppFrame::OnGotoTime(const std::int64_t& ns)
{
    ShowState(follower_.OnGotoTime(ns, *Events()));
}

void AppFrame::OnSignalNamesChanged()
{
    for (int i = 0; i < 8; ++i)
        panel_->SetLineName(i, (*Info())->GetSignalName(i));
    panel_->Refresh(false);
}

void AppFrame::SaveArguments(qvx::app::ArgumentMap& map)
{
    QvxFrame::SaveArguments(map);
    map.SetNumber("-s", follower_.SyncMode());
    map.SetNumber("-m", viewMode_);
}

void AppFrame::OnAbout(wxCommandEvent&)
{
    qvx::app::ShowViewAboutBox(this, _("Ledtester"), _("Ledtester for Lintavo QVX-"));
}

void AppFrame::OnSyncTool(wxQvxToolbarEvent& event)
{
    // A changed mode clears the follower's last state, so a switch to auto shows the current one
    // at the next tick. The start-up argument changes at once, without waiting for SaveArguments.
    follower_.SetSyncMode(event.syncNumber);
    Startup()->arguments.SetNumber("-s", event.syncNumber);
}

void AppFrame::OnViewTool(wxQvxToolbarEvent& event)
{
    viewMode_ = event.viewNumber;
    Startup()->arguments.SetNumber("-m", event.viewNumber);
}

} // namespace qvx::ledtest
