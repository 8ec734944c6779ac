#pragma once

#include <wx/cmdline.h>
#include <wx/string.h>

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace qvx::app {

// Base of every console tool's option class. The tool's Args declares its
// option table, reads the parser's results into its own fields and knows the
// keys of the tool-chain configuration file it takes. What every tool has in
// common (-h, -V, -v, -c) is read here.
class Arguments {
public:
    Arguments(int argc, char** argv);
    virtual ~Arguments() = default;

    Arguments(const Arguments&) = delete;
    Arguments& operator=(const Arguments&) = delete;

    // Parses and validates the command line; false is a bad command line or
    // a request for help (the caller prints the usage text and exits with -1).
    virtual bool ParseCommandLine() = 0;

    // Applies one TAG=value line of the configuration file; false when the
    // key is unknown to this tool.
    virtual bool ApplyConfigKey(const wxString& key, const wxString& value) = 0;

    bool IsDebug() const { return debug_; }
    bool IsVerbose() const { return verbose_; }
    bool IsVersion() const { return version_; }
    void SetVerbose(bool on) { verbose_ = on; }

    // The configuration file named with -c (empty: none). A stream tool
    // replaces it with the one its input's header names.
    const wxString& ConfigPath() const { return configPath_; }
    void SetConfigPath(const wxString& path) { configPath_ = path; }

    // The stream tools' rule for their configuration file: true when the
    // path names a file or a pipe to read. A path that names nothing to read
    // (missing, a folder, a device) is skipped with a warning; no path, none.
    bool HasConfigFileToRead();

    int ArgumentCount() const { return argc_; }
    char** ArgumentVector() const { return argv_; }

    // Prints the usage text (logo line, then the options in table order) to
    // the parser's message output, standard error for a console program.
    void Usage();

    // The usage text as Usage prints it.
    wxString UsageText() const;

    // The answer to -V of every tool: the long version text and a line feed
    // on standard output.
    static void PrintVersion();

    // What was taken in place of a malformed value that the tool does not
    // refuse ("--nice 11 is outside 0...10: 0 is taken"), in order.
    const std::vector<std::string>& Warnings() const { return warnings_; }
    // Writes the warnings not written yet to standard error, each as
    // "<program>: warning: <text>".
    void PrintWarnings();

protected:
    // Gives the parser the command line, the logo line and the option table,
    // parses without printing the usage text itself, and reads the options
    // every tool shares when its table has them: -V, -v, -c. False on a parse
    // error (the parser printed its line) or -h; the tool's ParseCommandLine
    // then returns IsVersion(): a table that marks -V with the help flag 0x08
    // lets -V through without the tool's mandatory parameter, and the tool
    // reports its version instead of failing.
    bool RunParser(const wxCmdLineEntryDesc* table, const wxString& logo);

    // Queries for the parsed values; false when the option was not given.
    bool Found(const char* name) const;
    bool FoundText(const char* name, wxString& value) const;
    bool FoundNumber(const char* name, long& value) const;
    // A number option's value against the range it may take: true when it lies in
    // low...high; else false after one line naming the option, the value and the
    // range on the parser's output, where the caller's usage text follows.
    bool WithinRange(const char* name, long value, long low, long high) const;

    // The parameters after the options.
    std::size_t ParameterCount() const;
    wxString Parameter(std::size_t index) const;

    // Entries that come before the table in the usage text (the recorder's
    // debug options); added before RunParser.
    void AddSwitchEntry(const wxString& name, const wxString& help);
    void AddOptionEntry(const wxString& shortName, const wxString& name, const wxString& help);

    // A config file's YES/NO key: true for YES (any case); anything but YES or NO
    // is taken as NO with a warning, so a typo never switches a setting off unseen.
    bool ConfigYes(const wxString& key, const wxString& value);

    void SetDebug(bool on) { debug_ = on; }
    void Warn(std::string text) { warnings_.push_back(std::move(text)); }

private:
    bool debug_ = false;
    bool verbose_ = false;
    bool version_ = false;
    wxString configPath_;
    int argc_;
    char** argv_;
    wxCmdLineParser parser_;
    std::vector<std::string> warnings_;
    std::size_t warningsPrinted_ = 0;
};

} // namespace qvx::app
