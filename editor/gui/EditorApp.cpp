/*
 * Adds the editor's own options to the command line and builds the editor window. Options that the
 * user gave go into the argument map under their "--name=" keys, while the positional file name
 * travels in startFile_ to the frame's constructor. StoreViewOptions therefore has to run before
 * CreateFrame for that file to reach the window.
 */
#include "editor/gui/EditorApp.h"

#include "editor/gui/AppFrame.h"

#include <wx/intl.h>

namespace qvx::editor {

namespace {

struct NumberOption {
    const char* name;
    const char* help;
    const char* key;
    long low;
    long high;
};

// In the order the settings are read back.
const NumberOption kNumberOptions[] = {
    {"show-current-line", "0:no (default), 1:yes", "--show-current-line=", 0, 1},
    {"show-line-numbers", "0:no, 1:yes (default)", "--show-line-numbers=", 0, 1},
    {"system-font", "Use the mono space system font for the editor", "--system-font=", 0, 1},
    {"tab-width", "Number of spaces for tab, default is 5", "--tab-width=", 0, 10},
    {"theme", "Theme number, classic:0 (default), dark:1", "--theme=", 0, 1},
};

} // namespace

void EditorApp::AddViewOptions(wxCmdLineParser& parser)
{
    parser.AddLongOption("font", "Use the given font for the editor", wxCMD_LINE_VAL_STRING);
    for (const NumberOption& option : kNumberOptions)
        parser.AddLongOption(option.name, option.help, wxCMD_LINE_VAL_NUMBER);
    parser.AddLongOption("files", "the scripts to open, relative to Templates, encoded and separated by commas",
                         wxCMD_LINE_VAL_STRING);
    parser.AddParam("file", wxCMD_LINE_VAL_STRING, wxCMD_LINE_PARAM_OPTIONAL);
}

void EditorApp::StoreViewOptions(const wxCmdLineParser& parser, qvx::app::ArgumentMap& map)
{
    wxString font;
    if (parser.Found("font", &font))
        map.Set("--font=", font);
    for (const NumberOption& option : kNumberOptions) {
        long value = 0;
        // Both ends of the range are allowed: a tab width of 10 is stored, while 11 leaves the key
        // unset, as if the option had not been given.
        if (parser.Found(option.name, &value) && value >= option.low && value <= option.high)
            map.SetNumber(option.key, value);
    }
    wxString files;
    if (parser.Found("files", &files))
        map.Set("--files=", files);
    // The parameter is optional, so the count may be 0; startFile_ then stays empty, as it was
    // constructed.
    if (parser.GetParamCount() == 1)
        startFile_ = parser.GetParam(0).utf8_string();
}

qvx::app::QvxFrame* EditorApp::CreateFrame(qvx::app::ViewStartup* startup, const wxPoint& position, const wxSize& size)
{
    return new AppFrame(startup, _("QVX Editor"), startFile_, FileChannel::TakeStandardInput(), position, size);
}

} // namespace qvx::editor
