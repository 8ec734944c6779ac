#pragma once

#include <wx/string.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace qvx::app {

class Arguments;

// The tool-chain configuration file: flat TAG=value lines shared by every
// console tool; a line starting with "#" and an empty line are skipped.

// "qvx_tools.config", a bare name: the file lies in the working folder.
wxString ConfigFileName();

// Bounds of a file that may come from anywhere ("-c /dev/zero", a line
// without a line end).
inline constexpr std::size_t kMaxConfigFileBytes = std::size_t{4} << 20;
inline constexpr std::size_t kMaxConfigLineBytes = std::size_t{64} << 10;

// Reads the file at path and hands every key line to args.ApplyConfigKey with
// the key upper-cased (nothing trimmed) and the value unchanged. A pipe is
// read up to its end. False, with the reason in *why for a message after the
// path, when the file cannot be read whole: missing, unreadable, a folder or
// a device, larger than kMaxConfigFileBytes, or with a line longer than
// kMaxConfigLineBytes; nothing is applied then.
bool ReadConfigFile(const wxString& path, Arguments& args, std::string* why = nullptr);

// A yes/no value of the file: "YES" in any case is yes, anything else no
// (nothing trimmed: "YES " is no).
bool IsYes(const wxString& value);

// Writes the commented default file to the given name (truncating it).
// False when it cannot be opened or written completely.
bool WriteDefaultConfigFile(const wxString& fileName);

// The default file's text, LF line ends.
std::string_view DefaultConfigText();

} // namespace qvx::app
