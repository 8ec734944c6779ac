/*
 * Declares the options common to the viewers and reads them back after parsing. The same parser
 * must pass through AddSharedViewOptions, then Parse, then the readers.
 */
#include "viewer/frame/core/ViewCommandLine.h"

namespace qvx::app {

void AddSharedViewOptions(wxCmdLineParser& parser)
{
    parser.AddOption("g", "geometry", "size and position WxH+X+Y", wxCMD_LINE_VAL_STRING);
    parser.AddSwitch("h", "help", "displays help", wxCMD_LINE_OPTION_HELP);
    parser.AddOption("l", "language", "language setting 0:OS, 1:EN, 2:DE", wxCMD_LINE_VAL_NUMBER);
    parser.AddOption("m", "view", "View A:0, B:1 or AB:2", wxCMD_LINE_VAL_NUMBER);
    parser.AddOption("s", "sync", "synchronize, lock:0, auto:1, sync:2", wxCMD_LINE_VAL_NUMBER);
    // Not declared mandatory, so a missing -x passes the parser and is answered with the usage
    // text by ReadSharedViewOptions.
    parser.AddOption("x", "pid", "process id of connected control", wxCMD_LINE_VAL_NUMBER);
}

SharedViewOptions ReadSharedViewOptions(const wxCmdLineParser& parser, int displayWidth, int displayHeight)
{
    SharedViewOptions options;
    // With -h the second test is skipped and serverPid stays 0, so check showUsage before using
    // it.
    options.showUsage = parser.Found("h") || !parser.Found("x", &options.serverPid);
    wxString text;
    if (parser.Found("g", &text)) {
        qvx::common::WindowGeometry geometry;
        // Text that does not parse is dropped without an error, as if -g were absent.
        if (geometry.FromArgument(text.utf8_string(), displayWidth, displayHeight)) {
            options.hasGeometry = true;
            options.geometryText = text;
            options.geometry = geometry.Rect();
        }
    }
    options.hasLanguage = parser.Found("l", &options.language);
    if (!options.hasLanguage)
        options.language = 0;
    return options;
}

// An absent option leaves the map untouched, so a value already under the key stays.
bool StoreNumberOption(const wxCmdLineParser& parser, const wxString& name, ArgumentMap& map, const wxString& key)
{
    long value = 0;
    if (!parser.Found(name, &value))
        return false;
    map.SetNumber(key, value);
    return true;
}

} // namespace qvx::app
