// Stand-in until the export dialog is built: nothing is exported.
#include "views/protocol/gui/ProtocolDialogs.h"

namespace qvx::protocol {

bool ShowTelegramExportDialog(wxWindow*, const wxString&, const std::string&, int, TelegramExportChoice&)
{
    return false;
}

} // namespace qvx::protocol
