/*
 * Supplies the program's entry point, which creates and runs a ProtocolApp.
 */
#include "views/protocol/app/ProtocolApp.h"

wxIMPLEMENT_APP(qvx::protocol::ProtocolApp);
