/*
 * Wraps the wx command line parser for the console tools. RunParser has to come first: it hands
 * over the arguments and the table, parses, and fills the version, verbose and config path fields,
 * after which the Found queries and Parameter read the tool's own options from the same parser.
 * Problems that do not stop a tool collect in one warning list, fed by the config path check and
 * ConfigYes among others, until PrintWarnings writes them.
 */
#include "toolchain/Arguments.h"

#include "libqvxcommon/core/Version.h"
#include "libqvxcommon/files/ReadWholeFile.h"
#include "toolchain/ConfigFile.h"

#include <wx/msgout.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace qvx::app {

namespace {

// A program that parses before any wx application object exists still wants
// its parse errors and usage text on standard error.
void EnsureMessageOutput()
{
    if (!wxMessageOutput::Get()) {
        // Set returns the previous output for the caller to free; a null one is fine for delete.
        delete wxMessageOutput::Set(new wxMessageOutputStderr);
    }
}

// The parser asserts on a query for a name it was not given.
bool TableHas(const wxCmdLineEntryDesc* table, const char* shortName)
{
    // The table must end with a wxCMD_LINE_NONE entry, or the loop runs past it. Entries without a
    // short name are passed over, and case counts: "V" and "v" are different options.
    for (; table->kind != wxCMD_LINE_NONE; ++table) {
        if (table->shortName && std::strcmp(table->shortName, shortName) == 0) {
            return true;
        }
    }
    return false;
}

} // namespace

// Only the pointer is stored, so argv must outlive this object.
Arguments::Arguments(int argc, char** argv) : argc_(argc), argv_(argv) {}

void Arguments::Usage()
{
    EnsureMessageOutput();
    parser_.Usage();
}

wxString Arguments::UsageText() const
{
    return parser_.GetUsageString();
}

void Arguments::PrintVersion()
{
    std::printf("%s\n", common::GetVersionText(false).c_str());
    std::fflush(stdout);
}

void Arguments::PrintWarnings()
{
    std::string program = argc_ > 0 && argv_[0] ? argv_[0] : "";
    // Without a "/" rfind gives npos, and npos + 1 wraps to 0, which keeps the whole name;
    // "/usr/bin/qvx_split" becomes "qvx_split".
    program = program.substr(program.rfind('/') + 1);
    // The counter is a member, so a second call prints only the warnings added since the first.
    for (; warningsPrinted_ < warnings_.size(); ++warningsPrinted_) {
        std::fprintf(stderr, "%s: warning: %s\n", program.c_str(), warnings_[warningsPrinted_].c_str());
    }
    std::fflush(stderr);
}

bool Arguments::HasConfigFileToRead()
{
    if (configPath_.empty()) {
        return false;
    }
    const std::string path(configPath_.fn_str());
    // A reason beginning with "is " continues the sentence after the path; any other is set off by
    // a colon.
    if (const std::string why = common::WhyNotReadable(path, common::PipeRule::ReadToEnd); !why.empty()) {
        Warn("-c " + configPath_.utf8_string() + (why.starts_with("is ") ? " " : ": ") + why +
             ": no configuration keys are read");
        return false;
    }
    return true;
}

bool Arguments::RunParser(const wxCmdLineEntryDesc* table, const wxString& logo)
{
    EnsureMessageOutput();
    parser_.SetCmdLine(argc_, argv_);
    parser_.SetLogo(logo);
    parser_.SetDesc(table);
    const int result = parser_.Parse(false);
    const bool hasVersion = TableHas(table, "V");
    if (result != 0) {
        // -1 is a help option; of the shared options only -V can be one.
        version_ = result == -1 && hasVersion && Found("V");
        return false;
    }
    // Reached when the table has -h as an ordinary switch without the help flag: the parse
    // succeeds, yet the caller must still see false.
    if (TableHas(table, "h") && Found("h")) {
        return false;
    }
    version_ = hasVersion && Found("V");
    verbose_ = TableHas(table, "v") && Found("v");
    // Without -c on the command line configPath_ keeps its former value.
    if (TableHas(table, "c")) {
        FoundText("c", configPath_);
    }
    return true;
}

bool Arguments::Found(const char* name) const
{
    return parser_.Found(wxString::FromAscii(name));
}

bool Arguments::FoundText(const char* name, wxString& value) const
{
    return parser_.Found(wxString::FromAscii(name), &value);
}

bool Arguments::FoundNumber(const char* name, long& value) const
{
    // The table must declare this option with a number value, as the parser checks the type asked
    // for.
    return parser_.Found(wxString::FromAscii(name), &value);
}

bool Arguments::WithinRange(const char* name, long value, long low, long high) const
{
    // Both bounds are allowed values: with 0...10, 10 passes and 11 is refused.
    if (value >= low && value <= high) {
        return true;
    }
    // Worded like the parser's own refusal of a value that is no number.
    EnsureMessageOutput();
    wxMessageOutput::Get()->Printf("'%ld' is outside %ld...%ld, the range of option '%s'.\n", value, low, high, name);
    return false;
}

bool Arguments::ConfigYes(const wxString& key, const wxString& value)
{
    // "yes" gives true and "no" gives false silently; "YES " with a trailing blank matches neither
    // and gives false with a warning.
    if (IsYes(value))
        return true;
    if (value.CmpNoCase(wxS("NO")) != 0)
        Warn((key + "=" + value).utf8_string() + " in the config file is neither YES nor NO: NO is taken");
    return false;
}

std::size_t Arguments::ParameterCount() const
{
    return parser_.GetParamCount();
}

wxString Arguments::Parameter(std::size_t index) const
{
    return parser_.GetParam(index);
}

void Arguments::AddSwitchEntry(const wxString& name, const wxString& help)
{
    parser_.AddSwitch(wxEmptyString, name, help);
}

void Arguments::AddOptionEntry(const wxString& shortName, const wxString& name, const wxString& help)
{
    parser_.AddOption(shortName, name, help);
}

} // namespace qvx::app
