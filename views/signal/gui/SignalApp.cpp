#include "views/signal/gui/SignalApp.h"

#include "views/signal/core/SignalOptions.h"
#include "views/signal/gui/AppFrame.h"

namespace qvx::app::signal {

void SignalApp::AddViewOptions(wxCmdLineParser& parser)
{
    AddSignalOptions(parser);
}

void SignalApp::StoreViewOptions(const wxCmdLineParser& parser, qvx::app::ArgumentMap& map)
{
    StoreSignalOptions(parser, map);
}

qvx::app::QvxFrame* SignalApp::CreateFrame(qvx::app::ViewStartup* startup, const wxPoint& position, const wxSize& size)
{
    return new AppFrame(startup, " QVX Duvaru Rudered", position, size);
}

} // namespace qvx::app::signal
