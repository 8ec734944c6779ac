#pragma once

#include <wx/cmdline.h>

namespace qvx::app::sw {

// qvx_switch's rows of the viewers' shared options: -g, -h, -l (its own words)
// and -x. The view and sync options of the other viewers (-m, -s) are taken so
// that a start with them still works, but the switch editor has neither and
// its usage text does not list them.
void AddSwitchSharedOptions(wxCmdLineParser& parser);
// Its own rows: -t and the circuit file.
void AddSwitchOptions(wxCmdLineParser& parser);

} // namespace qvx::app::sw
