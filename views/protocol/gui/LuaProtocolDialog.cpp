// Stand-in until the template setup dialog is built.
#include "views/protocol/gui/ProtocolDialogs.h"

namespace qvx::protocol {

void ShowLuaProtocolDialog(wxWindow*, const wxString&, const std::string&, const std::string&) {}

} // namespace qvx::protocol
