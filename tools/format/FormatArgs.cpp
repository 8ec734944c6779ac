/*
 * Fills the settings of qvx_format from its command line and its configuration keys. Both write
 * the same fields, so whichever is applied later wins for the format, the line end and the verbose
 * flag. The format string is stored unchecked here, and CompileFormat decides whether it is valid.
 * Signal names come from the command line alone, either as a list or as one of three presets.
 */
#include "tools/format/FormatArgs.h"

#include "libqvxcommon/core/TextEncoding.h"
#include "toolchain/ConfigFile.h"
#include "tools/common/ToolMain.h"

namespace qvx::app::format {

using qvx::common::ToUtf8;

namespace {

// Entries without a short name are looked up by their long name in ParseCommandLine. The
// wxCMD_LINE_NONE entry closes the table.
const wxCmdLineEntryDesc kOptions[] = {
    {wxCMD_LINE_OPTION, "c", "config-file", "use the given config file", wxCMD_LINE_VAL_STRING, 0},
    {wxCMD_LINE_SWITCH, nullptr, "debug", "output debug informations", wxCMD_LINE_VAL_NONE, 0},
    {wxCMD_LINE_SWITCH, nullptr, "disable-linefeed", "suppress linefeed in ASCII mode", wxCMD_LINE_VAL_NONE, 0},
    {wxCMD_LINE_OPTION, "F", "format", "output format string", wxCMD_LINE_VAL_STRING, 0},
    {wxCMD_LINE_SWITCH, "h", "help", "displays help", wxCMD_LINE_VAL_NONE, 0},
    {wxCMD_LINE_OPTION, "o", "output-file", "output file, default is stdout", wxCMD_LINE_VAL_STRING, 0},
    {wxCMD_LINE_OPTION, "s", "signal-names", "pass a signal name list like DCD,RxD,TxD,...", wxCMD_LINE_VAL_STRING, 0},
    {wxCMD_LINE_SWITCH, nullptr, "signals-rs232-dte", "adapt signal names to RS232 DTE", wxCMD_LINE_VAL_NONE, 0},
    {wxCMD_LINE_SWITCH, nullptr, "signals-rs232-dce", "adapt signal names to RS232 DCE", wxCMD_LINE_VAL_NONE, 0},
    {wxCMD_LINE_SWITCH, nullptr, "signals-rs485", "adapt signal names to RS485", wxCMD_LINE_VAL_NONE, 0},
    {wxCMD_LINE_SWITCH, "v", "verbose", "verbose output", wxCMD_LINE_VAL_NONE, 0},
    {wxCMD_LINE_SWITCH, "V", "version", "show program version", wxCMD_LINE_VAL_NONE, 0},
    {wxCMD_LINE_NONE, nullptr, nullptr, nullptr, wxCMD_LINE_VAL_NONE, 0},
};

} // namespace

bool Args::ParseCommandLine()
{
    // When parsing stopped for the version option the result is true, which keeps StartTool from
    // printing the usage text.
    if (!RunParser(kOptions, wxS("qvx_format [options]")))
        return IsVersion();
    SetDebug(Found("debug"));
    if (Found("disable-linefeed"))
        lineFeed = false;
    wxString text;
    if (FoundText("F", text))
        format = ToUtf8(text);
    if (FoundText("o", text))
        outputFile = ToUtf8(text);
    if (FoundText("s", text)) {
        signalNames = ToUtf8(text);
        const std::vector<std::string> names = SplitText(signalNames, ',');
        // Also guards begin() + 8 below, which needs at least eight items. The stored text keeps
        // the extra names; with ten names the warning quotes the ninth and tenth.
        if (names.size() > 8)
            Warn("-s " + signalNames + ": only the first eight names count; " +
                 QuotedList(std::vector<std::string>(names.begin() + 8, names.end())) + " ignored");
    }
    if (Found("signals-rs232-dte"))
        signalNames = "DCD,RxD,TxD,DTR,DSR,RTS,CTS,RI";
    // Differs from the DTE list by swapping the pairs RxD/TxD, DTR/DSR and RTS/CTS.
    if (Found("signals-rs232-dce"))
        signalNames = "DCD,TxD,RxD,DSR,DTR,CTS,RTS,RI";
    if (Found("signals-rs485"))
        signalNames = "CH1,CH2,CH3,CH4,BDIR,BSIG,IO1,IO2";
    return true;
}

bool Args::ApplyConfigKey(const wxString& key, const wxString& value)
{
    if (key == wxS("DISABLE_LINEFEED")) {
        // The key is negative and the field positive: only "NO", in any letter case, keeps the
        // line end. Any other value, even an empty one, turns it off.
        lineFeed = value.CmpNoCase(wxS("NO")) == 0;
        return true;
    }
    if (key == wxS("FORMAT")) {
        format = ToUtf8(value);
        return true;
    }
    if (key == wxS("VERBOSE")) {
        SetVerbose(ConfigYes(key, value));
        return true;
    }
    // Tells the caller that this tool does not know the key.
    return false;
}

} // namespace qvx::app::format
