/*
 * Turns the command line into start-up options, or into an exit code and a text for standard
 * error, by means of the wxWidgets parser. ParseCommandLine describes the options in a table,
 * parses with the toolkit's messages diverted into a local collector, and copies what was found
 * into the two option structs. A value out of range is treated in one of two ways: it ends the
 * start with an error, or it is dropped in favour of a default. ClosingSavesSession reads two of
 * the resulting switches to decide what a close does.
 */
#include "server/core/StartupOptions.h"

#include "libqvxcommon/core/NumberText.h"

#include <wx/cmdline.h>
#include <wx/intl.h>
#include <wx/msgout.h>

#include <vector>

namespace qvx::server {

namespace {

// Collects what the parser reports, so that its errors reach standard error
// with the usage text whether or not the toolkit's application exists yet.
class CollectingOutput : public wxMessageOutput {
public:
    std::string text;
    void Output(const wxString& str) override { text += str.utf8_string(); }
};

} // namespace

int ReadDebugLevel(const char* text)
{
    // The text may be null, as getenv returns it for a variable that is not set.
    if (text == nullptr)
        return 0;
    long value = 0;
    // ToLong succeeds only when the whole text is a number, so "3x" gives 0. A value above 1000000
    // also gives 0 and is not cut down to the limit; the bound keeps the cast to int free of loss.
    if (!wxString::FromUTF8(text).ToLong(&value) || value <= 0 || value > 1000000)
        return 0;
    return static_cast<int>(value);
}

// The result starts with run false, and only the last step sets it. Each earlier return therefore
// means that the program ends with exitCode.
ParsedCommandLine ParseCommandLine(int argc, const char* const* argv, int debugLevel)
{
    ParsedCommandLine parsed;
    // Hiding takes -f out of the usage text only; the parser still accepts it at debug level 0.
    const int firmwareFlags = debugLevel > 0 ? 0 : wxCMD_LINE_HIDDEN;
    // The parser reads this table up to the wxCMD_LINE_NONE entry, so new options belong before
    // it. The names must match those passed to Found below.
    const wxCmdLineEntryDesc entries[] = {
        {wxCMD_LINE_SWITCH, "a", "autostart", "Autostart recording", wxCMD_LINE_VAL_NONE, 0},
        {wxCMD_LINE_OPTION, "D", "workdir", "working directory", wxCMD_LINE_VAL_STRING, 0},
        {wxCMD_LINE_SWITCH, "e", "empty", "start with an empty (new) session", wxCMD_LINE_VAL_NONE, 0},
        {wxCMD_LINE_OPTION, nullptr, "fifo-size", "analyzer fifo buffer size (1MB...2GB), default is 10MB",
         wxCMD_LINE_VAL_NUMBER, 0},
        {wxCMD_LINE_OPTION, "f", "firmware", "use alternative firmware (WITH CAUTION)", wxCMD_LINE_VAL_STRING,
         firmwareFlags},
        {wxCMD_LINE_SWITCH, "h", "help", "displays help", wxCMD_LINE_VAL_NONE, wxCMD_LINE_OPTION_HELP},
        {wxCMD_LINE_OPTION, nullptr, "high-resolution", "Enable 10ns high-resolution (default yes:1, no:0)",
         wxCMD_LINE_VAL_NUMBER, 0},
        {wxCMD_LINE_SWITCH, "i", "initialisation", "force firmware loading", wxCMD_LINE_VAL_NONE, 0},
        {wxCMD_LINE_SWITCH, "j", "justify", "justify program on the current screen", wxCMD_LINE_VAL_NONE, 0},
        {wxCMD_LINE_OPTION, "l", "language", "language setting 0:OS, 1:EN, 2:DE", wxCMD_LINE_VAL_NUMBER, 0},
        {wxCMD_LINE_OPTION, "n", "serno", "use the analyzer with this serial number", wxCMD_LINE_VAL_STRING, 0},
        {wxCMD_LINE_OPTION, "o", "offline", "simulate QVX-RS232|QVX-RS232-PLUS|QVX-RS485|QVX-RS485-PLUS",
         wxCMD_LINE_VAL_STRING, 0},
        {wxCMD_LINE_OPTION, "r", "reduce-transfer-speed", "reduce firmware transfer speed (0...100)",
         wxCMD_LINE_VAL_NUMBER, 0},
        {wxCMD_LINE_OPTION, "t", "wait-time", "maximum wait time for analyzer response", wxCMD_LINE_VAL_NUMBER, 0},
        {wxCMD_LINE_OPTION, "T", "tempdir", "use this directory for temporary files", wxCMD_LINE_VAL_STRING, 0},
        {wxCMD_LINE_PARAM, nullptr, nullptr, "project file", wxCMD_LINE_VAL_STRING, wxCMD_LINE_PARAM_OPTIONAL},
        {wxCMD_LINE_SWITCH, nullptr, "ignore-unsaved-data", "don't warn against unsaved data", wxCMD_LINE_VAL_NONE,
         0},
        {wxCMD_LINE_OPTION, nullptr, "max-used-memory", "maximum size of used system memory (RAM)",
         wxCMD_LINE_VAL_NUMBER, 0},
        {wxCMD_LINE_SWITCH, nullptr, "exit-without-saving", "exit program without saving current session",
         wxCMD_LINE_VAL_NONE, 0},
        {wxCMD_LINE_OPTION, nullptr, "socket", "set a different switch editor socket", wxCMD_LINE_VAL_NUMBER, 0},
        {wxCMD_LINE_SWITCH, nullptr, "verbose", "show analyzer detection details", wxCMD_LINE_VAL_NONE, 0},
        {wxCMD_LINE_NONE, nullptr, nullptr, nullptr, wxCMD_LINE_VAL_NONE, 0},
    };

    // All strings are stored before a pointer to their characters is taken, because a growing
    // vector may move them. For the same reason nothing may be added to args afterwards.
    std::vector<wxString> args;
    for (int i = 0; i < argc; ++i)
        args.push_back(wxString::FromUTF8(argv[i]));
    std::vector<const wxChar*> pointers;
    for (const wxString& a : args)
        pointers.push_back(a.wc_str());
    pointers.push_back(nullptr);

    wxCmdLineParser parser(entries, argc, const_cast<wxChar**>(pointers.data()));
    parser.SetLogo("qvx_serv [options]");
    CollectingOutput collector;
    // The collector is a local object, so the previous output must be back in place before this
    // function returns; otherwise the toolkit would keep a dangling pointer.
    wxMessageOutput* previous = wxMessageOutput::Set(&collector);
    // False keeps the parser from printing the usage itself. It returns -1 for help, 0 for success
    // and a positive number for a wrong command line.
    const int result = parser.Parse(false);
    wxMessageOutput::Set(previous);
    const std::string usage = parser.GetUsageString().utf8_string();

    if (result == -1) {
        parsed.message = usage;
        parsed.exitCode = 0;
        return parsed;
    }
    if (result != 0) {
        // The usage must start on a line of its own: a newline is added only when the collected
        // text is not empty and does not already end with one.
        parsed.message = collector.text + (collector.text.empty() || collector.text.back() == '\n' ? "" : "\n") + usage;
        parsed.exitCode = 1;
        return parsed;
    }

    StartupOptions& o = parsed.options;
    LaunchOptions& l = parsed.launch;
    // Returns a copy of the result with run still false. Options read before the error stay filled
    // in, but the caller is to end the program.
    auto fail = [&](const wxString& why) {
        parsed.message = why.utf8_string() + "\n" + usage;
        parsed.exitCode = 1;
        return parsed;
    };

    // Both variables are reused for one option after another. Found writes to them only when the
    // option was given, so they may be read only after it returned true.
    wxString text;
    long number = 0;
    o.autostart = parser.Found("a");
    if (parser.Found("D", &text))
        o.workFolder = text.utf8_string();
    o.startEmpty = parser.Found("e");
    // A number outside 0..2 is ignored: "-l 5" leaves the language at 0.
    if (parser.Found("l", &number) && number >= 0 && number <= 2)
        o.language = static_cast<int>(number);
    if (parser.Found("n", &text))
        l.serialNumber = text.utf8_string();
    // Also ignored when out of range, which leaves the default of 10000000. The upper bound is the
    // largest 32-bit int, so the cast cannot overflow.
    if (parser.Found("fifo-size", &number) && number >= 1000000 && number <= 2147483647)
        o.fifoSize = static_cast<int>(number);
    // Unlike the language and the fifo size, a wrong delay ends the start: 100 passes, 101 returns
    // exit code 1.
    if (parser.Found("r", &number)) {
        if (number < 0 || number > 100)
            return fail(wxString::Format(_("The firmware transfer delay -r must lie in 0...100, not %ld."), number));
        l.transferDelay = static_cast<int>(number);
    }
    if (parser.Found("high-resolution", &number))
        o.highResolution = number != 0;
    if (parser.Found("T", &text))
        l.tempFolderOption = text.utf8_string();
    o.ignoreUnsavedData = parser.Found("ignore-unsaved-data");
    o.exitWithoutSaving = parser.Found("exit-without-saving");
    if (parser.Found("max-used-memory", &number)) {
        if (number < 0)
            return fail(wxString::Format(_("--max-used-memory takes a number of bytes, not %ld."), number));
        o.maxUsedMemory = number;
    }
    // A port outside -1..65535 becomes -1, the value for no port given, so 70000 acts as if the
    // option were absent.
    if (parser.Found("socket", &number))
        o.socketPort = number < -1 || number > 65535 ? -1 : static_cast<int>(number);
    if (parser.Found("o", &text))
        l.offlineModel = text.utf8_string();
    if (parser.Found("f", &text))
        l.firmwareFile = text.utf8_string();
    l.verbose = parser.Found("verbose");
    l.forceFirmware = parser.Found("i");
    // The table allows one optional parameter, so the parser has already refused a second one and
    // the count is 0 or 1 here.
    if (parser.GetParamCount() == 1)
        l.fileParameter = parser.GetParam(0).utf8_string();
    parsed.run = true;
    return parsed;
}

bool ClosingSavesSession(const StartupOptions& options)
{
    return !options.exitWithoutSaving && !options.startEmpty;
}

} // namespace qvx::server
