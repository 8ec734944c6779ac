#pragma once

#include <wx/cmdline.h>
#include <wx/string.h>

namespace qvx::app {

// Base of every console tool's option class. The tool's Args declares its
// option table, reads the parser's results into its own fields and knows the
// keys of the tool-chain configuration file it takes.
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

    bool IsDebug() const { return debug; }
    bool IsVerbose() const { return verbose; }
    bool IsVersion() const { return version; }
    void SetVerbose(bool on) { verbose = on; }

    int ArgumentCount() const { return argc; }
    char** ArgumentVector() const { return argv; }

    // Prints the usage text (logo line, then the options in table order) to
    // the parser's message output, standard error for a console program.
    void Usage();

    // The usage text as Usage prints it.
    wxString UsageText() const;

protected:
    // Gives the parser the command line, the logo line and the option table
    // and parses without printing the usage text itself. Returns the parser's
    // result: 0 parsed, -1 help requested, above 0 an error (its line printed).
    int RunParser(const wxCmdLineEntryDesc* table, const wxString& logo);

    // Queries for the parsed values; false when the option was not given.
    bool Found(const char* name) const;
    bool FoundText(const char* name, wxString& value) const;
    bool FoundNumber(const char* name, long& value) const;

    bool debug = false;
    bool verbose = false;
    bool version = false;
    int argc;
    char** argv;
    wxCmdLineParser parser;
};

// A decimal number taken from a configuration value or an option text:
// optional sign and digits only, nothing around them.
bool ParseDecimal(const wxString& text, long& value);

} // namespace qvx::app
