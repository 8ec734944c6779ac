// A protocol template of any text over a small record: loaded into the split and the
// out side, it cuts the events into telegrams, renders each and exports them. Errors
// are fine (every failure is a value); crashes, hangs and host faults are not.

#include "viewer/lua/LuaDebugOutput.h"
#include "viewer/lua/fuzz/FuzzLuaLimits.h"
#include "views/protocol/core/EventSource.h"
#include "views/protocol/core/LuaProtocolModules.h"
#include "views/protocol/core/Telegram.h"
#include "views/protocol/core/TelegramExport.h"
#include "views/protocol/core/TelegramSplitter.h"
#include "views/protocol/core/TemplateRenderer.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <unistd.h>

using namespace qvx::protocol;

namespace {

// Builds forty events on the first call and hands out the same source afterwards, so every input
// runs over an identical record and a failing input can be replayed.
VectorEventSource& Record()
{
    static VectorEventSource events = [] {
        std::vector<qvx::common::LogEvent> list;
        // The literal is split before AB because a hex escape takes every hex digit that follows;
        // joined, B and the next AB would read as one escape. The zero bytes are harmless, since
        // the bytes are picked by index below.
        const char* const bytes = "\x01\x03\x00\x00\x00\x02\xC4\x0B"
                                  "AB\r\n";
        for (std::uint32_t i = 0; i < 40; ++i) {
            qvx::common::LogEvent e;
            e.SetNumber(i);
            // Each event comes 1000000 units after the one before, and every tenth step adds a
            // further 50000000: event 9 is at 9000000, event 10 at 60000000. The pauses give
            // time-based splitting something to find.
            e.SetTimestamp(1000000ULL * i + (i / 10) * 50000000ULL);
            // Events 12, 25 and 38 become line state changes without data.
            if (i % 13 == 12) {
                e.SetType(qvx::common::EventLineState);
                e.SetValidState(0x50);
                e.SetLogicState(static_cast<std::uint8_t>(i));
            } else {
                e.SetType(static_cast<std::uint8_t>((i / 10) % 2));
                // The twelve bytes repeat, and every seventh event also has bit 0x100, so values
                // above 255 reach the template.
                e.SetData(
                    static_cast<std::uint16_t>(static_cast<std::uint8_t>(bytes[i % 12]) | (i % 7 == 0 ? 0x100 : 0)));
                e.SetError(static_cast<std::uint16_t>(i % 5 == 0 ? i % 4 : 0));
                e.SetValidState(0x50);
            }
            list.push_back(e);
        }
        return VectorEventSource(std::move(list));
    }();
    return events;
}

} // namespace

// Templates get the programs' debug table; without a sink its lines go nowhere.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SetTemplateDebugOpener(qvx::app::LuaOpenDebug);
    qvx::app::UseFuzzLuaLimits();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    VectorEventSource& events = Record();

    TelegramSplitter splitter(events);
    splitter.SetViewMask(2);
    if (splitter.Load(text)) {
        splitter.ResetSplitting();
        // Eight calls at most bound the work on one input, whatever the template answers.
        for (int i = 0; i < 8; ++i) {
            const auto r = splitter.Feed(16);
            if (r.failed || !r.more)
                break;
        }
    }
    const SequenceList& list = splitter.Sequences();

    BoxSettings settings;
    TemplateRenderer renderer(text, "", settings);
    Telegram previous;
    for (std::size_t i = 0; i < list.entries.size() && i < 16; ++i) {
        const Telegram t(events, list.entries[i].first, list.entries[i].last, static_cast<std::int32_t>(i + 1), 1e-3);
        renderer.CallOut(t, previous, list, events, false, "f");
        previous = t;
    }

    if (!list.entries.empty()) {
        static const std::string path = "/tmp/fuzz_protocol_template." + std::to_string(getpid());
        ExportJob job;
        job.sequences = list;
        job.templateText = text;
        job.boxSettings = settings;
        job.prefix = 31;
        job.fields = {"Number", "Time(s)", "a", "b"};
        job.format = ExportFormatFromInt(static_cast<int>(size % 4));
        job.path = path;
        // The last index is inclusive: 20 telegrams give 7, and 3 give 2. The check for an empty
        // list above keeps the subtraction from wrapping below zero.
        job.last = static_cast<std::uint32_t>(std::min<std::size_t>(list.entries.size(), 8) - 1);
        std::atomic<bool> stop{false};
        RunTelegramExport(job, events, ExportReport{}, stop);
        ::unlink(path.c_str());
    }
    return 0;
}
