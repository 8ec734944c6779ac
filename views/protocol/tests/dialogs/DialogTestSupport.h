#pragma once
// What the protocol view's dialog tests share: the screenshots' folder, a dialog shown
// as its modal run shows it, and the user's clicks as the controls send them.

#include "libqvxcommon/testing/GuiTest.h"
#include "libqvxcommon/testing/TreeFolders.h"

#include <wx/checkbox.h>
#include <wx/dialog.h>

#include <filesystem>
#include <string>

namespace qvx::protocol::testing {

inline std::string Shot(const std::string& name)
{
    const std::filesystem::path folder =
        std::filesystem::path(qvx::testsupport::TestOutputFolder()) / "qvxprotocol_dialogs";
    std::filesystem::create_directories(folder);
    return qvx::guitest::CaptureScreenTo(folder.string(), name);
}

// Shown without a modal loop, for the test to drive it.
inline void Open(wxDialog& dialog)
{
    dialog.InitDialog();
    dialog.Show();
    qvx::guitest::SettleWindows();
}

// The box changes, then its event comes.
inline void Tick(wxCheckBox* box, bool on)
{
    box->SetValue(on);
    wxCommandEvent click(wxEVT_CHECKBOX, box->GetId());
    click.SetEventObject(box);
    click.SetInt(on ? 1 : 0);
    box->GetEventHandler()->ProcessEvent(click);
}

inline void Press(wxWindow* button)
{
    wxCommandEvent click(wxEVT_BUTTON, button->GetId());
    click.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(click);
}

} // namespace qvx::protocol::testing
