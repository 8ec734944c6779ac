/*
 * Plugs the data view into the shared viewer application: the overrides pass command-line options
 * and language on to the data view's option functions, and create its main frame from the startup
 * data.
 */
#include "views/data/app/App.h"

#include "views/data/app/AppFrame.h"
#include "views/data/core/DataViewOptions.h"

namespace qvx::app::dataview {

void App::AddViewOptions(wxCmdLineParser& parser)
{
    AddDataViewOptions(parser);
}

void App::StoreViewOptions(const wxCmdLineParser& parser, ArgumentMap& map)
{
    StoreDataViewOptions(parser, map);
}

std::int32_t App::LanguageToStore(long value, bool given) const
{
    return DataViewLanguage(value, given);
}

QvxFrame* App::CreateFrame(ViewStartup* startup, const wxPoint& position, const wxSize& size)
{
    return new AppFrame(startup, " QVX Data Monitor", position, size);
}

} // namespace qvx::app::dataview
