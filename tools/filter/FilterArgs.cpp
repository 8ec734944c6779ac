#include "tools/filter/FilterArgs.h"

#include "libqvxcommon/core/TextEncoding.h"
#include "recorder/toolchain/ConfigFile.h"
#include "recorder/toolchain/SignalList.h"

namespace qvx::app::filter {

using qvx::common::ToUtf8;

namespace {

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

bool Args::ParseCommandLine()
{
    if (!RunParser(kOptions, wxS("qvx_filter [options]")))
        return IsVersion();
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
        mask |= ParseSignalList(ToUtf8(text), SignalListRule::LeadingDigits).lines;
    if (FoundText("s", text))
        ParseRange(ToUtf8(text), 2, range);
    if (FoundText("t", text))
        ParseRange(ToUtf8(text), 1, range);
    SetDebug(Found("debug"));
    return true;
}

bool Args::ApplyConfigKey(const wxString& key, const wxString& value)
{
    if (key == wxS("PASS_SIGNALS")) {
        mask |= ParseSignalList(ToUtf8(value), SignalListRule::LeadingDigits).lines;
        return true;
    }
    if (key == wxS("PASS_SELECTION")) {
        ParseRange(ToUtf8(value), 2, range);
        return true;
    }
    if (key == wxS("PASS_TIME")) {
        ParseRange(ToUtf8(value), 1, range);
        return true;
    }
    int32_t bits = key == wxS("PASS_ALL") ? kPassLines | kPassDataA | kPassDataB
        : key == wxS("PASS_DATA_A")       ? kPassDataA
        : key == wxS("PASS_DATA_B")       ? kPassDataB
        : key == wxS("PASS_ALL_SIGNALS")  ? kPassLines
                                          : 0;
    if (bits == 0 || !IsYes(value))
        return false;
    mask |= bits;
    return true;
}

} // namespace qvx::app::filter
