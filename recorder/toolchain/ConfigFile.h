#pragma once

#include <wx/string.h>

#include <string_view>

namespace qvx::app {

class Arguments;

// The tool-chain configuration file: flat TAG=value lines shared by every
// console tool; a line starting with "#" and an empty line are skipped.

// "qvx_tools.config", a bare name: the file lies in the working folder.
wxString ConfigFileName();

// Reads the file at path and hands every key line to args.ApplyConfigKey with
// the key upper-cased (nothing trimmed) and the value unchanged. False when
// the file cannot be opened (nothing is applied then) or read to its end.
bool ReadConfigFile(const wxString& path, Arguments& args);

// A yes/no value of the file: "YES" in any case is yes, anything else no
// (nothing trimmed: "YES " is no).
bool IsYes(const wxString& value);

// Writes the commented default file to the given name (truncating it).
// False when it cannot be opened or written completely.
bool WriteDefaultConfigFile(const wxString& fileName);

// The default file's text, LF line ends.
std::string_view DefaultConfigText();

} // namespace qvx::app
