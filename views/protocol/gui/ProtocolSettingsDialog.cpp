// The frame's way into the settings dialog.
#include "views/protocol/gui/ProtocolDialogs.h"
#include "views/protocol/gui/ProtocolSettings.h"

namespace qvx::protocol {

void ShowProtocolSettings(wxWindow* parent, ProtocolViewSettings& settings)
{
    SettingsDialog dialog(parent, wxID_ANY, &settings);
    dialog.ShowModal();
}

} // namespace qvx::protocol
