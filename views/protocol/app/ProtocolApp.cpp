#include "views/protocol/app/ProtocolApp.h"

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
    return new ProtocolFrame(startup, "Protocol View", position, size);
}

} // namespace qvx::protocol
