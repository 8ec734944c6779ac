/*
 * Connects the shared application base to the event view: the overrides hand the view's options to
 * the free functions of ViewOptions and make an AppFrame as the main window.
 */
#include "views/event/app/EventViewApp.h"

#include "views/event/app/AppFrame.h"
#include "views/event/core/ViewOptions.h"

namespace qvx::app::eventview {

void App::AddViewOptions(wxCmdLineParser& parser)
{
    AddEventViewOptions(parser);
}

void App::StoreViewOptions(const wxCmdLineParser& parser, qvx::app::ArgumentMap& map)
{
    StoreEventViewOptions(parser, map);
}

qvx::app::QvxFrame* App::CreateFrame(qvx::app::ViewStartup* startup, const wxPoint& position, const wxSize& size)
{
    return new AppFrame(startup, " QVX Logmonitor", position, size);
}

} // namespace qvx::app::eventview
