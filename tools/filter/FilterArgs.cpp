/*
 * Turns the command line and configuration keys of qvx_filter into a bit mask of what passes and
 * one range, from which the main program builds its PassFilter. Both sources go through
 * TakeSignals and TakeRange, so the same parsing and warnings apply to them. Mask bits are only
 * added, so selections combine, while the range is a single slot in which a later valid range
 * replaces an earlier one. The filter must be built after the configuration file is read, or the
 * file's selections would be lost.
 */
#include "tools/filter/FilterArgs.h"

#include "libqvxcommon/core/TextEncoding.h"
#include "toolchain/ConfigFile.h"
#include "toolchain/SignalList.h"
#include "tools/common/ToolMain.h"

namespace qvx::app::filter {

using qvx::common::ToUtf8;

namespace {

// ParseCommandLine looks an option up by its short name where it has one, else by its long name,
// so a renamed entry needs the same change there. The wxCMD_LINE_NONE entry ends the table and
// must stay last.
const wxCmdLineEntryDesc kOptions[] = {
    {wxCMD_LINE_OPTION, "c", "config-file", "use the given config file", wxCMD_LINE_VAL_STRING, 0},
    {wxCMD_LINE_SWITCH, nullptr, "debug", "output debug informations", wxCMD_LINE_VAL_NONE, 0},
    {wxCMD_LINE_SWITCH, "h", "help", "displays help", wxCMD_LINE_VAL_NONE, 0},
    {wxCMD_LINE_SWITCH, "a", "pass-all", "pass all (all data and all signals events)", wxCMD_LINE_VAL_NONE, 0},
    {wxCMD_LINE_SWITCH, "A", "pass-dataA", "pass all data received at port A/channel 1", wxCMD_LINE_VAL_NONE, 0},
    {wxCMD_LINE_SWITCH, "B", "pass-dataB", "pass all data received at port B/channel 2", wxCMD_LINE_VAL_NONE, 0},
    {wxCMD_LINE_SWITCH, nullptr, "pass-all-signals", "pass the change of all lines", wxCMD_LINE_VAL_NONE, 0},
    {wxCMD_LINE_OPTION, nullptr, "pass-signals", "pass the following signal lines (1,2,...8)", wxCMD_LINE_VAL_STRING,
     0},
    {wxCMD_LINE_OPTION, "s", "pass-selection", "pass all events from number1...number2", wxCMD_LINE_VAL_STRING, 0},
    {wxCMD_LINE_OPTION, "t", "pass-time", "pass time range in seconds like 1.24,2.54", wxCMD_LINE_VAL_STRING, 0},
    {wxCMD_LINE_SWITCH, "v", "verbose", "verbose output", wxCMD_LINE_VAL_NONE, 0},
    {wxCMD_LINE_SWITCH, "V", "version", "show program version", wxCMD_LINE_VAL_NONE, 0},
    {wxCMD_LINE_NONE, nullptr, nullptr, nullptr, wxCMD_LINE_VAL_NONE, 0},
};

} // namespace

void Args::TakeRange(const std::string& option, const std::string& text, int32_t kind)
{
    const std::string note = ParseRange(text, kind, range);
    if (!note.empty())
        Warn(option + "\"" + text + "\": " + note);
}

void Args::TakeSignals(const std::string& option, const std::string& text)
{
    const SignalList lines = ParseSignalList(text, SignalListRule::LeadingDigits);
    mask |= lines.lines;
    // Items that are not a plain line number: what the leading digits made of them.
    const SignalList strict = ParseSignalList(text, SignalListRule::WholeNumber);
    // The strict reading serves only the warning; the mask already has the lines from the lenient
    // one.
    if (strict.ignored.empty())
        return;
    // Lists the accepted lines from the bits, so they appear in ascending order and once each,
    // whatever the text looked like: 0x05 gives "1,3".
    std::string taken;
    for (int line = 1; line <= 8; ++line)
        if (lines.lines & (1 << (line - 1)))
            taken += (taken.empty() ? "" : ",") + std::to_string(line);
    Warn(option + text + ": " + QuotedList(strict.ignored) +
         (strict.ignored.size() == 1 ? " is no line number" : " are no line numbers") +
         " 1-8 (a leading number 1-8 counts); lines taken: " + (taken.empty() ? std::string("none") : taken));
}

bool Args::ParseCommandLine()
{
    // The parser also stops for the version option. Returning true then lets StartTool print the
    // version instead of the usage text.
    if (!RunParser(kOptions, wxS("qvx_filter [options]")))
        return IsVersion();
    // Sets all ten selection bits, 0x3FF, so the narrower switches below add nothing to it.
    if (Found("a"))
        mask |= kPassLines | kPassDataA | kPassDataB;
    if (Found("A"))
        mask |= kPassDataA;
    if (Found("B"))
        mask |= kPassDataB;
    if (Found("pass-all-signals"))
        mask |= kPassLines;
    wxString text;
    if (FoundText("pass-signals", text))
        TakeSignals("--pass-signals=", ToUtf8(text));
    if (FoundText("s", text))
        TakeRange("-s ", ToUtf8(text), 2);
    // Read after -s, so when both hold a valid range the time range is the one that stays.
    if (FoundText("t", text))
        TakeRange("-t ", ToUtf8(text), 1);
    SetDebug(Found("debug"));
    return true;
}

bool Args::ApplyConfigKey(const wxString& key, const wxString& value)
{
    if (key == wxS("PASS_SIGNALS")) {
        TakeSignals("PASS_SIGNALS=", ToUtf8(value));
        return true;
    }
    if (key == wxS("PASS_SELECTION")) {
        TakeRange("PASS_SELECTION=", ToUtf8(value), 2);
        return true;
    }
    if (key == wxS("PASS_TIME")) {
        TakeRange("PASS_TIME=", ToUtf8(value), 1);
        return true;
    }
    // Maps the key to its bits, with 0 for a key not known here.
    int32_t bits = key == wxS("PASS_ALL") ? kPassLines | kPassDataA | kPassDataB
        : key == wxS("PASS_DATA_A")       ? kPassDataA
        : key == wxS("PASS_DATA_B")       ? kPassDataB
        : key == wxS("PASS_ALL_SIGNALS")  ? kPassLines
                                          : 0;
    // A known key whose value is not a yes ends here too: it returns false like an unknown key and
    // clears no bit set earlier.
    if (bits == 0 || !IsYes(value))
        return false;
    mask |= bits;
    return true;
}

} // namespace qvx::app::filter
