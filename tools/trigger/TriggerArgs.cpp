/*
 * Turns the qvx_trigger command line into TriggerOptions: the parser runs over the option table,
 * then the values it found are copied into the gate settings, the -D chunk and the script path. A
 * depth outside its range, or a parameter count other than one, ends ParseCommandLine with false
 * and leaves the options partly filled. An unknown trigger source only warns, and data is used.
 */
#include "tools/trigger/TriggerArgs.h"

namespace qvx::app::trigger {

namespace {

// ParseCommandLine looks options up by the names given here, so a rename has to be made in both
// places. The help flag on version lets -V stand without the script parameter, which is otherwise
// required. The wxCMD_LINE_NONE entry tells wxWidgets where the table ends.
const wxCmdLineEntryDesc kOptions[] = {
    {wxCMD_LINE_OPTION, "c", "config-file", "use the given config file", wxCMD_LINE_VAL_STRING, 0},
    {wxCMD_LINE_OPTION, "D", "define", "Pass a Lua variable to the script", wxCMD_LINE_VAL_STRING, 0},
    {wxCMD_LINE_SWITCH, nullptr, "debug", "output debug informations", wxCMD_LINE_VAL_NONE, 0},
    {wxCMD_LINE_SWITCH, "h", "help", "displays help", wxCMD_LINE_VAL_NONE, 0},
    {wxCMD_LINE_SWITCH, nullptr, "multi-trigger", "do not stop after first trigger", wxCMD_LINE_VAL_NONE, 0},
    {wxCMD_LINE_SWITCH, nullptr, "pass-through", "bypass the triggering, output all data", wxCMD_LINE_VAL_NONE, 0},
    {wxCMD_LINE_OPTION, nullptr, "pre-trigger", "pre trigger depth (0...1000000), default is 4096",
     wxCMD_LINE_VAL_NUMBER, 0},
    {wxCMD_LINE_OPTION, nullptr, "post-trigger", "post trigger depth (0...1000000), default is infinity",
     wxCMD_LINE_VAL_NUMBER, 0},
    {wxCMD_LINE_SWITCH, nullptr, "sli", "Use single lua interpreter for all channels (EXPERIMENTAL!)",
     wxCMD_LINE_VAL_NONE, 0},
    {wxCMD_LINE_OPTION, nullptr, "trigger-source", "sources are data (default) or signal", wxCMD_LINE_VAL_STRING, 0},
    {wxCMD_LINE_SWITCH, "v", "verbose", "verbose output", wxCMD_LINE_VAL_NONE, 0},
    {wxCMD_LINE_SWITCH, "V", "version", "show program version", wxCMD_LINE_VAL_NONE, wxCMD_LINE_OPTION_HELP},
    {wxCMD_LINE_PARAM, nullptr, nullptr, "script", wxCMD_LINE_VAL_STRING, 0},
    {wxCMD_LINE_NONE, nullptr, nullptr, nullptr, wxCMD_LINE_VAL_NONE, 0},
};

} // namespace

bool Args::ParseCommandLine()
{
    if (!RunParser(kOptions, wxS("qvx_trigger [options] script"))) {
        // A version request counts as success although it leaves options_ at its defaults, with an
        // empty script path.
        return IsVersion();
    }
    GateSettings& gate = options_.gate;
    wxString text;
    if (FoundText("D", text)) {
        options_.define = text.ToStdString(wxConvUTF8);
    }
    SetDebug(Found("debug"));
    gate.multiTrigger = Found("multi-trigger");
    gate.passThrough = Found("pass-through");
    long value = 0;
    int32_t preTrigger = 4096;
    // Depth writes its target only on success, so 4096 stays when the option is absent. In the
    // same way postTrigger keeps its -1, a value the option itself refuses.
    if (FoundNumber("pre-trigger", value) && !Depth("pre-trigger", value, preTrigger)) {
        return false;
    }
    gate.preTrigger = static_cast<std::size_t>(preTrigger);
    if (FoundNumber("post-trigger", value) && !Depth("post-trigger", value, gate.postTrigger)) {
        return false;
    }
    options_.singleInterpreter = Found("sli");
    if (FoundText("trigger-source", text)) {
        gate.source = text == wxS("signal") ? TriggerSource::Signal : TriggerSource::Data;
        if (text != wxS("signal") && text != wxS("data")) {
            Warn("--trigger-source " + text.utf8_string() + " is neither data nor signal: data is taken");
        }
    }
    if (ParameterCount() != 1) {
        return false;
    }
    options_.scriptPath = Parameter(0).ToStdString(wxConvUTF8);
    return true;
}

// --pre-trigger and --post-trigger: 0 to 1000000, the range the help text names.
bool Args::Depth(const char* name, long value, int32_t& out) const
{
    if (!WithinRange(name, value, 0, 1000000)) {
        return false;
    }
    // The range check has passed, so narrowing from long loses nothing.
    out = static_cast<int32_t>(value);
    return true;
}

bool Args::ApplyConfigKey(const wxString&, const wxString&)
{
    return false;
}

} // namespace qvx::app::trigger
