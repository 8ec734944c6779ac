#pragma once
// The data view's own Lua modules: the table data (the view's bytes as datum objects,
// colour requests for the dump's cells). The debug table is the viewers' one
// (viewer/lua/LuaDebugOutput.h).

#include "libqvxcommon/core/LogEvent.h"
#include "libqvxcommon/ipc/SharedArray.h"

#include <lua.hpp>

#include <cstdint>
#include <map>
#include <optional>

namespace qvx::common {
class LogInfo;
}

namespace qvx::app::dataview {

using EventArray = qvx::ipc::SharedArray<qvx::common::LogEvent>;
// Byte offset from the dump's cursor cell -> colour 0xRRGGBB.
using ColourTags = std::map<int, int>;

// What data reads while the runner calls the script. It reaches the module through a
// host pointer in the registry, never through a global a script could forge.
struct DataScriptContext {
    EventArray* events = nullptr;
    const qvx::common::LogInfo* info = nullptr;
    int view = 2; // 0 data A, 1 data B, 2 A+B
    ColourTags* colourTags = nullptr;
    // The byte data.at found last in this run: the next search starts beside it.
    mutable qvx::common::LogEvent lastFound;
};

// Sets (null: clears) the context of the state; false when the state had no memory.
bool SetDataScriptContext(lua_State* L, const DataScriptContext* context);

// Opens data = {at, cursorcolours} and the datum metatable "qvx_dump.datum" (methods
// dir, val, time). A module opener of LuaOpenDataViewHost.
void LuaOpenDataModule(lua_State* L);

// The byte with the per-view number `number` (0-based) of the view; none for a number
// outside 0 .. count - 1, an empty view, or an array that does not hold it. The search
// starts from the nearer of `near` (when valid) and the record's index entry and reads
// a bounded number of events: its cost does not grow with the position in the record,
// and a byte beside `near` costs a few events, not a search over the whole record.
std::optional<qvx::common::LogEvent> FindViewByte(EventArray& events, const qvx::common::LogInfo& info, int view,
                                                  long long number, const qvx::common::LogEvent& near = {}) noexcept;

} // namespace qvx::app::dataview
