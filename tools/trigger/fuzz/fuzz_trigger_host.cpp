// The trigger tool's script host over any script: it loads or refuses it, runs the -D
// chunk, calls trigger for events of every kind and finalize, each under the budget.
// Every call ends (libFuzzer's timeout catches one that does not) with 1, 0 or an
// error that has a text, and nothing crashes.
// Input: one byte of flags (bit 0 --sli, bit 1 --debug), the script, and after the
// first zero byte the -D chunk.

#include "tools/trigger/TriggerScripts.h"

#include "viewer/lua/SharedStore.h"
#include "viewer/lua/fuzz/FuzzLuaLimits.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include <unistd.h>

using namespace qvx::app;
using namespace qvx::common;

namespace {

void Check(bool condition)
{
    if (!condition) {
        std::abort();
    }
}

LogEvent EventOf(std::uint8_t type, std::uint64_t ns, std::uint16_t data, std::uint32_t number)
{
    LogEvent event;
    event.SetType(type);
    event.SetTimestamp(ns);
    event.SetData(data);
    event.SetLogicState(static_cast<std::uint8_t>(data));
    event.SetValidState(0xFF);
    event.SetNumber(number);
    return event;
}

} // namespace

// Scripts may open files by name (io.open is theirs): relative names land in a folder
// of the run's own, removed with what is in it when the run ends.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static char folder[] = "/tmp/fuzz-trigger-host-XXXXXX";
    Check(mkdtemp(folder) != nullptr && chdir(folder) == 0);
    UseFuzzLuaLimits();
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) {
        return 0;
    }
    const std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::size_t zero = input.find('\0');
    const std::string script(input.substr(0, zero));
    const std::string define(zero == std::string_view::npos ? std::string_view() : input.substr(zero + 1));

    static const HeaderValueSource header(HeaderValues{});
    {
        trigger::TriggerScripts scripts(header, (data[0] & 2) != 0, (data[0] & 1) != 0);
        if (scripts.Open(script, "=fuzz", define) == trigger::TriggerScripts::Opened::Ready) {
            const LogEvent events[] = {
                EventOf(EventDataA, 1000, 0x41, 0),     EventOf(EventDataB, 2000, 0x1FF, 1),
                EventOf(EventLineState, 2500, 0x5A, 2), EventOf(EventGap, 3000, 0, 3),
                EventOf(EventDataA, 3000, 0, 4),        EventOf(EventDataA, ~0ull, 0xFFFF, 5),
            };
            for (const LogEvent& event : events) {
                const int result = scripts.Call(event);
                Check(result == 1 || result == 0 || (result == -1 && !scripts.ErrorText().empty()));
            }
            for (const std::string& error : scripts.Finalize()) {
                Check(!error.empty());
            }
        } else {
            Check(!scripts.ErrorText().empty());
        }
    }
    // The store is the process's: what one script left must not pile up over the run.
    SharedStore::Instance().Clear();
    return 0;
}
