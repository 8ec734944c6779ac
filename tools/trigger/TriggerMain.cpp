// qvx_trigger: runs the user's Lua trigger function over the record stream on
// standard input; writes the header, the pre-trigger events and the events up
// to the post-trigger count once, for every trigger, or passes everything through.
#include "tools/common/StreamStart.h"
#include "tools/common/ToolMain.h"
#include "tools/common/ToolOutput.h"
#include "tools/trigger/TriggerArgs.h"
#include "tools/trigger/TriggerGate.h"
#include "tools/trigger/TriggerScripts.h"
#include "viewer/lua/ScriptText.h"

#include <wx/filename.h>
#include <wx/init.h>

#include <cstdio>

using namespace qvx::app;

namespace {

const char* const kTool = "qvx_trigger";

// The gate writes through the tool's record writer; the header as the reader passes it on.
class StreamOutput final : public trigger::GateOutput {
public:
    StreamOutput(RecordWriter& out, const RecordReader& in) : out_(out), in_(in) {}
    void WriteHeader() override { out_.WriteHeader(in_); }
    void WriteEvent(const LogEvent& event) override { out_.WriteEvent(event); }

private:
    RecordWriter& out_;
    const RecordReader& in_;
};

} // namespace

int main(int argc, char** argv)
{
    wxInitializer wx;
    trigger::Args args(argc, argv);
    int code = StartTool(args);
    if (code != -2)
        return code;
    const trigger::TriggerOptions& options = args.Options();

    if (!wxFileName::FileExists(wxString::FromUTF8(options.scriptPath))) {
        std::fprintf(stderr, "Script file not found! %s\n", options.scriptPath.c_str());
        return -1;
    }
    const ScriptFile script = ReadScriptText(options.scriptPath);
    if (!script.ok) {
        std::fprintf(stderr, "Cannot read the script file! %s: %s\n", options.scriptPath.c_str(), script.error.c_str());
        return -1;
    }

    RecordReader in(0);
    RecordWriter out(1);
    in.SetBeforeWait([&out] { out.Flush(); });
    if (ReadStreamStart(kTool, in, args, stderr) != 0)
        return -1;

    HeaderValueSource header(in.Header());
    trigger::TriggerScripts scripts(header, args.IsDebug(), options.singleInterpreter);
    switch (scripts.Open(script.text, "@" + options.scriptPath, options.define)) {
        case trigger::TriggerScripts::Opened::ScriptFailed:
            std::fprintf(stderr, "Script error!\n%s\n", scripts.ErrorText().c_str());
            return -1;
        case trigger::TriggerScripts::Opened::DefineFailed:
            std::fprintf(stderr, "%s: error in the -D chunk: %s\n", kTool, scripts.ErrorText().c_str());
            return -1;
        case trigger::TriggerScripts::Opened::Ready: break;
    }

    StreamOutput output(out, in);
    trigger::TriggerGate gate(options.gate, output);
    gate.Begin();
    LogEvent event;
    while (!gate.Done() && in.Next(event) == RecordReader::Status::Event && !out.Broken()) {
        bool triggers = false;
        if (gate.AsksScript(event)) {
            const int result = scripts.Call(event);
            if (!options.gate.passThrough) { // pass-through ignores the script's answers and errors
                if (result < 0) {
                    std::fprintf(stderr, "%s\n", scripts.ErrorText().c_str());
                    out.Finish();
                    return -1;
                }
                triggers = result == 1;
                if (triggers && args.IsDebug()) {
                    std::fprintf(stderr, "%s: trigger at event %u; --debug writes no output\n", kTool,
                                 static_cast<unsigned>(event.Number()));
                    break;
                }
            }
        }
        gate.Take(event, triggers);
    }
    // finalize's errors are told, but do not change the exit status.
    for (const std::string& error : scripts.Finalize()) {
        std::fprintf(stderr, "%s: error in finalize(): %s\n", kTool, error.c_str());
    }
    return FinishRun(kTool, in, out.Finish());
}
