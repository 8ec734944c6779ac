#include "views/signal/gui/SignalApp.h"

#include "views/signal/core/SignalOptions.h"
#include "views/signal/gui/AppFrame.h"

#include <wx/event.h>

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
    // Idle and update-UI events go only to the windows that ask for them (the
    // frame, whose update cycle runs on idle): no window of the view handles
    // them, and sending them down the whole tree on every wake-up costs more
    // than a cycle that finds nothing new.
    wxIdleEvent::SetMode(wxIDLE_PROCESS_SPECIFIED);
    wxUpdateUIEvent::SetMode(wxUPDATE_UI_PROCESS_SPECIFIED);
    return new AppFrame(startup, " QVX Duvaru Rudered", position, size);
}

} // namespace qvx::app::signal
