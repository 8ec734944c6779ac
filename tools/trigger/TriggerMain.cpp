// qvx_trigger: runs the user's Lua trigger function over the record stream on
// standard input; writes the header, the pre-trigger events and the events up
// to the post-trigger count once, for every trigger, or passes everything through.
#include "tools/common/StreamStart.h"
#include "tools/common/ToolMain.h"
#include "tools/common/ToolOutput.h"
#include "tools/trigger/TriggerArgs.h"
#include "tools/trigger/TriggerInterpreter.h"

#include <wx/filename.h>
#include <wx/init.h>

#include <array>
#include <cstdio>
#include <deque>
#include <memory>

using namespace qvx::app;

namespace {

const char* const kTool = "qvx_trigger";

LogEvent EmptySlot()
{
    LogEvent e;
    e.SetType(255);
    return e;
}

LogEvent Marker(const LogEvent& event, uint16_t data)
{
    LogEvent m = event;
    m.SetType(6);
    m.SetData(data); // data bit 8 cleared as well
    return m;
}

} // namespace

int main(int argc, char** argv)
{
    wxInitializer wx;
    trigger::Args args(argc, argv);
    int code = StartTool(args);
    if (code != -2)
        return code;

    if (!wxFileName::FileExists(wxString::FromUTF8(args.scriptPath))) {
        std::fprintf(stderr, "Script file not found! %s\n", args.scriptPath.c_str());
        return -1;
    }
    std::string script;
    if (!ReadScriptText(args.scriptPath, script)) {
        std::fprintf(stderr, "Cannot read the script file! %s\n", args.scriptPath.c_str());
        return -1;
    }

    RecordReader in(0);
    RecordWriter out(1);
    in.SetBeforeWait([&out] { out.Flush(); });
    if (ReadStreamStart(kTool, in, args, stderr) != 0)
        return -1;
    const qvx::common::RecordHeader& start = in.Header();
    const bool signalSource = args.triggerSource == 1;
    auto passesSource = [signalSource](const LogEvent& e) { return signalSource ? e.Type() == 2 : e.Type() <= 1; };

    HeaderValueSource header(
        HeaderValues{static_cast<uint32_t>(start.Bitrate()), static_cast<uint32_t>(start.DataLength()),
                     static_cast<uint32_t>(start.Parity()), static_cast<uint32_t>(start.Analyzer()),
                     static_cast<uint32_t>(start.BusWiring()), start.StartTime()});
    const std::string chunkName = "@" + args.scriptPath;
    std::array<std::unique_ptr<TriggerInterpreter>, 3> interpreters;
    for (auto& interpreter : interpreters) {
        interpreter = std::make_unique<TriggerInterpreter>(header, args.IsDebug());
        if (interpreter->Open(script, chunkName) && !args.define.empty() &&
            !interpreter->RunChunk(args.define, "=-D")) {
            std::fprintf(stderr, "%s: error in the -D chunk: %s\n", kTool, interpreter->ErrorText().c_str());
        }
    }
    if (!interpreters[0]->IsLoaded()) {
        std::fprintf(stderr, "Script error!\n%s\n", interpreters[0]->ErrorText().c_str());
        return -1;
    }

    auto finalize = [&interpreters] {
        for (auto& interpreter : interpreters)
            interpreter->Finalize();
    };

    bool headerWritten = false;
    auto writeHeader = [&] {
        if (!headerWritten) {
            out.WriteHeader(in);
            headerWritten = true;
        }
    };
    if (args.passThrough)
        writeHeader();

    const unsigned interpreterMask = args.singleInterpreter ? 0u : 3u;
    std::array<LogEvent, 4> slots{EmptySlot(), EmptySlot(), EmptySlot(), EmptySlot()};
    std::deque<LogEvent> preBuffer;
    bool triggered = false;
    int32_t postCount = args.postTrigger;
    const std::size_t preDepth = static_cast<std::size_t>(args.preTrigger);

    LogEvent event;
    bool stopped = false;
    while (!stopped && in.Next(event) == RecordReader::Status::Event && !out.Broken()) {
        unsigned index = event.Type() & interpreterMask;
        if (args.passThrough) {
            // Script errors do not stop the copy.
            if (passesSource(event))
                interpreters[index]->Call(event, slots[index], slots[3]);
            out.PutRaw(event);
            if (index <= 2) {
                slots[index] = event;
                slots[3] = event;
            }
            continue;
        }
        if (!triggered && passesSource(event)) {
            int r = interpreters[index]->Call(event, slots[index], slots[3]);
            if (r < 0) {
                std::fprintf(stderr, "%s\n", interpreters[index]->ErrorText().c_str());
                out.Finish();
                return -1;
            }
            slots[index] = event;
            slots[3] = event;
            if (r == 1) {
                triggered = true;
                if (args.IsDebug()) {
                    std::fprintf(stderr, "%s: trigger at event %u; --debug writes no output\n", kTool,
                                 static_cast<unsigned>(event.Number()));
                    break;
                }
                writeHeader();
                for (const LogEvent& buffered : preBuffer)
                    out.PutRaw(buffered);
                preBuffer.clear();
            }
        }
        if (!triggered) {
            if (preDepth >= 1) {
                if (preBuffer.size() >= preDepth)
                    preBuffer.pop_front();
                preBuffer.push_back(event);
            }
            continue;
        }
        if (postCount > 0)
            --postCount;
        out.PutRaw(event);
        if (postCount != 0)
            continue;
        if (!args.multiTrigger) {
            stopped = true;
            break;
        }
        postCount = args.postTrigger;
        triggered = false;
        out.PutRaw(Marker(event, 0));
        out.PutRaw(Marker(event, 1));
    }
    finalize();
    return FinishRun(kTool, in, out.Finish());
}
