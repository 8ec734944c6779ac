// Stand-in until the settings dialog is built.
#include "views/protocol/gui/ProtocolDialogs.h"

namespace qvx::protocol {

void ShowProtocolSettings(wxWindow*, ProtocolViewSettings&) {}

} // namespace qvx::protocol
