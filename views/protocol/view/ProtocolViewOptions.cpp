/*
 * Registers the protocol view's options with a parser and, once the line is parsed, copies the
 * accepted values into the argument map. The caller has to register the shared options as well
 * before parsing, because -s and -m are read here but not added here.
 */
#include "views/protocol/view/ProtocolViewOptions.h"

#include "libqvxcommon/core/ArgumentText.h"
#include "viewer/frame/core/ArgumentMap.h"
#include "viewer/frame/core/ViewCommandLine.h"

namespace qvx::protocol {

bool IsPlainTemplateName(const wxString& name)
{
    // A lone "." needs its own test, since the search for ".." does not catch it.
    return !name.empty() && name.find_first_of("/\\") == wxString::npos && name.find("..") == wxString::npos &&
        name != ".";
}

void AddProtocolViewOptions(wxCmdLineParser& parser)
{
    parser.AddOption("b", "background", "specifies the telegram background colour", wxCMD_LINE_VAL_STRING);
    parser.AddLongOption("bold-box-title", "Highlight box titles in a bold font", wxCMD_LINE_VAL_NUMBER);
    parser.AddLongOption("font", "Use the given font for the telegram display", wxCMD_LINE_VAL_STRING);
    parser.AddLongOption("system-font", "Use default system font for the telegram display", wxCMD_LINE_VAL_NUMBER);
    parser.AddOption("p", "prefix", "Display a telegram information prefix", wxCMD_LINE_VAL_NUMBER);
    parser.AddOption("S", "split", "OBSOLETE! Only for backward compatibility", wxCMD_LINE_VAL_NUMBER);
    parser.AddOption("t", "template", "'template expression'", wxCMD_LINE_VAL_STRING);
}

void StoreProtocolViewOptions(const wxCmdLineParser& parser, qvx::app::ArgumentMap& map)
{
    wxString text;
    if (parser.Found("b", &text))
        map.Set("-b", text);
    for (const char* flag : {"bold-box-title", "system-font"}) {
        long value = 0;
        // Another number is skipped without an error, and the map gets no entry for it.
        if (parser.Found(flag, &value) && (value == 0 || value == 1))
            map.SetNumber(wxString("--") + flag + "=", value);
    }
    if (parser.Found("font", &text)) {
        // Decoding first makes both spellings equal: "Sans%2010" and "Sans 10" are each stored as
        // "Sans%2010".
        const std::string plain = qvx::common::DecodeArgumentValue(text.utf8_string());
        map.Set("--font=", wxString::FromUTF8(qvx::common::EncodeArgumentValue(plain)));
    }
    qvx::app::StoreNumberOption(parser, "p", map, "-p");
    // The result tells whether -s was stored, so an explicit -s 0 is kept and not replaced by 1.
    if (!qvx::app::StoreNumberOption(parser, "s", map, "-s"))
        map.SetNumber("-s", 1);
    qvx::app::StoreNumberOption(parser, "m", map, "-m");
    // A refused name leaves -t out of the map.
    if (parser.Found("t", &text) && IsPlainTemplateName(text))
        map.Set("-t", text);
}

} // namespace qvx::protocol
