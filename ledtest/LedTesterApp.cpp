/*
 * Puts the command line's "s" and "m" options into the argument map under "-s" and "-m", the keys
 * that AppFrame reads in its constructor, and creates that frame with a translated title.
 */
#include "ledtest/LedTesterApp.h"

#include "ledtest/AppFrame.h"
#include "viewer/frame/core/ViewCommandLine.h"

#include <wx/intl.h>

namespace qvx::ledtest {

void LedTesterApp::StoreViewOptions(const wxCmdLineParser& parser, qvx::app::ArgumentMap& map)
{
    qvx::app::StoreNumberOption(parser, "s", map, "-s");
    qvx::app::StoreNumberOption(parser, "m", map, "-m");
}

qvx::app::QvxFrame* LedTesterApp::CreateFrame(qvx::app::ViewStartup* startup, const wxPoint& position,
                                              const wxSize& size)
{
    return new AppFrame(startup, _("Led Tester"), position, size);
}

} // namespace qvx::ledtest
