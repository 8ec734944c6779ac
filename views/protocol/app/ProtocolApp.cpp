#include "views/protocol/app/ProtocolApp.h"

#include "viewer/lua/LuaDebugOutput.h"
#include "views/protocol/core/LuaProtocolModules.h"
#include "views/protocol/gui/ProtocolFrame.h"
#include "views/protocol/view/ProtocolViewOptions.h"

namespace qvx::protocol {

void ProtocolApp::AddViewOptions(wxCmdLineParser& parser)
{
    AddProtocolViewOptions(parser);
}

void ProtocolApp::StoreViewOptions(const wxCmdLineParser& parser, qvx::app::ArgumentMap& map)
{
    StoreProtocolViewOptions(parser, map);
}

qvx::app::QvxFrame* ProtocolApp::CreateFrame(qvx::app::ViewStartup* startup, const wxPoint& position,
                                             const wxSize& size)
{
    // Before the frame: its display renderer opens its Lua state as the frame is built,
    // and every template state takes the output window's debug table from its start.
    SetTemplateDebugOpener(qvx::app::LuaOpenDebug);
    return new ProtocolFrame(startup, "Protocol View", position, size);
}

} // namespace qvx::protocol
