/*
 * Reads the TAG=value file in two passes and writes the default one. ReadConfigFile loads all
 * bytes, cuts them into lines while checking their length, and only then hands keys and values to
 * the tool's Arguments object, so a refused file leaves its settings untouched. The lines are
 * views into the loaded bytes, which must stay alive and unchanged until the second pass ends.
 */
#include "toolchain/ConfigFile.h"

#include "libqvxcommon/files/ReadWholeFile.h"
#include "toolchain/Arguments.h"

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace qvx::app {

namespace {

// Values are 8-bit text: UTF-8 when it is valid, else taken byte for byte.
wxString FromFileText(std::string_view text)
{
    wxString s = wxString::FromUTF8(text.data(), text.size());
    // FromUTF8 gives an empty string for invalid UTF-8, so an empty result from non-empty text
    // means the fallback is needed.
    if (s.empty() && !text.empty()) {
        s = wxString::From8BitData(text.data(), text.size());
    }
    return s;
}

} // namespace

wxString ConfigFileName()
{
    return wxS("qvx_tools.config");
}

bool ReadConfigFile(const wxString& path, Arguments& args, std::string* why)
{
    const common::WholeFile file =
        common::ReadWholeFile(std::string(path.fn_str()), kMaxConfigFileBytes, common::PipeRule::ReadToEnd);
    if (!file.ok) {
        if (why) {
            *why = file.error;
        }
        return false;
    }
    // Every line is checked before the first one is applied.
    std::vector<std::string_view> lines;
    const std::string_view text = file.bytes;
    for (std::size_t pos = 0; pos < text.size();) {
        std::size_t end = text.find('\n', pos);
        // A last line without "\n" ends at the text's end: for "A=1", end is 3 and pos becomes 4,
        // which stops the loop.
        if (end == std::string_view::npos) {
            end = text.size();
        }
        std::string_view line = text.substr(pos, end - pos);
        // Removed before the length check, so a CRLF line may hold as many bytes as an LF line.
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        if (line.size() > kMaxConfigLineBytes) {
            if (why) {
                *why = "line " + std::to_string(lines.size() + 1) + " is longer than " +
                    std::to_string(kMaxConfigLineBytes) + " bytes";
            }
            return false;
        }
        lines.push_back(line);
        pos = end + 1;
    }
    for (const std::string_view line : lines) {
        // Only the very first character marks a comment; " # x" is taken as a key.
        if (line.empty() || line[0] == '#') {
            continue;
        }
        // The first "=" splits, so "FORMAT=a=b" has the value "a=b". A line without one is all
        // key, with an empty value.
        const std::size_t eq = line.find('=');
        const std::string_view key = line.substr(0, eq);
        const std::string_view value = eq == std::string_view::npos ? std::string_view() : line.substr(eq + 1);
        // The result is dropped on purpose of the shared file: a key this tool does not know is
        // passed over without stopping the read.
        args.ApplyConfigKey(FromFileText(key).Upper(), FromFileText(value));
    }
    return true;
}

bool IsYes(const wxString& value)
{
    return value.CmpNoCase(wxS("YES")) == 0;
}

bool WriteDefaultConfigFile(const wxString& fileName)
{
    std::FILE* f = std::fopen(fileName.fn_str(), "w");
    if (!f) {
        return false;
    }
    const std::string_view text = DefaultConfigText();
    // Three separate results make sure that fclose runs even after a failed write; joined in one
    // && chain, a failure would leave the file open.
    const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    const bool flushed = std::fflush(f) == 0;
    const bool closed = std::fclose(f) == 0;
    return written && flushed && closed;
}

} // namespace qvx::app
