/*
 * Wraps the wx command-line parser for the console tools and adds a strict number reader.
 * RunParser has to come first, since the queries and the usage text draw on the table and the
 * words it hands to the parser.
 */
#include "recorder/toolchain/Arguments.h"

#include <wx/msgout.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

namespace qvx::app {

namespace {

// A program that parses before any wx application object exists still wants
// its parse errors and usage text on standard error.
void EnsureMessageOutput()
{
    if (!wxMessageOutput::Get()) {
        // Set returns the previous object, which is null here, and deleting null does nothing.
        delete wxMessageOutput::Set(new wxMessageOutputStderr);
    }
}

} // namespace

Arguments::Arguments(int argc_, char** argv_) : argc(argc_), argv(argv_) {}

void Arguments::Usage()
{
    EnsureMessageOutput();
    parser.Usage();
}

wxString Arguments::UsageText() const
{
    return parser.GetUsageString();
}

int Arguments::RunParser(const wxCmdLineEntryDesc* table, const wxString& logo)
{
    EnsureMessageOutput();
    parser.SetCmdLine(argc, argv);
    parser.SetLogo(logo);
    parser.SetDesc(table);
    return parser.Parse(false);
}

bool Arguments::Found(const char* name) const
{
    return parser.Found(wxString::FromAscii(name));
}

bool Arguments::FoundText(const char* name, wxString& value) const
{
    return parser.Found(wxString::FromAscii(name), &value);
}

bool Arguments::FoundNumber(const char* name, long& value) const
{
    return parser.Found(wxString::FromAscii(name), &value);
}

bool ParseDecimal(const wxString& text, long& value)
{
    const std::string s = text.ToStdString();
    if (s.empty()) {
        return false;
    }
    std::size_t i = (s[0] == '-' || s[0] == '+') ? 1 : 0;
    if (i == s.size()) {
        return false;
    }
    // strtoll would skip leading blanks and stop quietly at the first other character, so "12x"
    // has to be refused here.
    for (std::size_t k = i; k < s.size(); ++k) {
        if (s[k] < '0' || s[k] > '9') {
            return false;
        }
    }
    // strtoll sets errno only on overflow and never clears it, so an old ERANGE would refuse a
    // good number.
    errno = 0;
    const long long v = std::strtoll(s.c_str(), nullptr, 10);
    // The limits matter where long has 32 bits: 3000000000 fits long long but not long. A refused
    // text leaves value unchanged.
    if (errno == ERANGE || v < LONG_MIN || v > LONG_MAX) {
        return false;
    }
    value = static_cast<long>(v);
    return true;
}

} // namespace qvx::app
