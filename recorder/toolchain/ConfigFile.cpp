/*
 * Turns a flat text file into ApplyConfigKey calls on an Arguments object, in file order, and
 * writes the default text back out as such a file. Lines are split as raw bytes, and key and value
 * are converted separately, so one can fall back to 8-bit text while the other is read as UTF-8.
 * What ApplyConfigKey returns is not looked at, so a rejected key does not end the reading.
 */
#include "recorder/toolchain/ConfigFile.h"

#include "recorder/toolchain/Arguments.h"

#include <cstdio>
#include <fstream>
#include <string>

namespace qvx::app {

namespace {

// Values are 8-bit text: UTF-8 when it is valid, else taken byte for byte.
wxString FromFileText(const std::string& text)
{
    wxString s = wxString::FromUTF8(text.data(), text.size());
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

bool ReadConfigFile(const wxString& path, Arguments& args)
{
    std::ifstream in(path.fn_str(), std::ios::binary);
    if (!in) {
        return false;
    }
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (line.empty() || line[0] == '#') {
            continue;
        }
        const std::size_t eq = line.find('=');
        const std::string key = line.substr(0, eq);
        // Without the npos test, eq + 1 would wrap to 0 and a line without "=" would become its
        // own value.
        const std::string value = eq == std::string::npos ? std::string() : line.substr(eq + 1);
        args.ApplyConfigKey(FromFileText(key).Upper(), FromFileText(value));
    }
    // A read error (a folder, a failing disk) is no file that was read.
    return !in.bad();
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
    const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    // Each step keeps its own flag, so fclose runs even after a failed write or flush.
    const bool flushed = std::fflush(f) == 0;
    const bool closed = std::fclose(f) == 0;
    return written && flushed && closed;
}

} // namespace qvx::app
