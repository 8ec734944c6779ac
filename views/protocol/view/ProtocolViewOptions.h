#pragma once
// The command line of qvx_protocol beyond the rows every viewer shares, and the
// rules for the template name it carries.

#include <wx/cmdline.h>
#include <wx/string.h>

namespace qvx::app {
class ArgumentMap;
}

namespace qvx::protocol {

// The template is a file of the view's template folder, named without folder and
// extension; project files carry the name, so anything that could leave the
// folder ("/", "\\", "..") or is empty is refused.
bool IsPlainTemplateName(const wxString& name);

void AddProtocolViewOptions(wxCmdLineParser& parser);

// What the command line says into the view's argument map: -b, -p, -m and -t as
// given (-t only when it is a plain name), --bold-box-title and --system-font only
// for 0 or 1, --font with its blanks encoded once, -s 1 when absent.
void StoreProtocolViewOptions(const wxCmdLineParser& parser, qvx::app::ArgumentMap& map);

} // namespace qvx::protocol
