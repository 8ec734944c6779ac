/*
 * Adds the switch editor's options to a wxWidgets command line parser, in two groups that go into
 * the same parser.
 */
#include "switch/core/SwitchCommandLine.h"

namespace qvx::app::sw {

void AddSwitchSharedOptions(wxCmdLineParser& parser)
{
    parser.AddOption("g", "geometry", "size and position WxH+X+Y", wxCMD_LINE_VAL_STRING);
    // The help flag makes Parse show the usage text and return -1.
    parser.AddSwitch("h", "help", "displays help", wxCMD_LINE_OPTION_HELP);
    parser.AddOption("l", "language", "choose the language", wxCMD_LINE_VAL_NUMBER);
    parser.AddOption("m", "view", "", wxCMD_LINE_VAL_NUMBER, wxCMD_LINE_HIDDEN);
    parser.AddOption("s", "sync", "", wxCMD_LINE_VAL_NUMBER, wxCMD_LINE_HIDDEN);
    parser.AddOption("x", "pid", "process id of connected control", wxCMD_LINE_VAL_NUMBER);
}

void AddSwitchOptions(wxCmdLineParser& parser)
{
    parser.AddOption("t", "tapping", "signal tapping, 0:behind input, 1:after output", wxCMD_LINE_VAL_NUMBER);
    // Optional, since wxWidgets would otherwise reject a command line without a file.
    parser.AddParam("input file", wxCMD_LINE_VAL_STRING, wxCMD_LINE_PARAM_OPTIONAL);
}

} // namespace qvx::app::sw
