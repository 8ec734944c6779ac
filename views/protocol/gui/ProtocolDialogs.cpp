/*
 * Defines the event type the template's setup dialog sends its parent.
 */
#include "views/protocol/gui/ProtocolDialogs.h"

namespace qvx::protocol {

wxDEFINE_EVENT(EVT_LUA_DIALOG, wxCommandEvent);

} // namespace qvx::protocol
