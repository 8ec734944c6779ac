#pragma once
// What the host keeps for each Lua state it made (LuaNewState): the allocator's count,
// the instruction budget, the pending host entry and the current event. It lives
// outside the Lua heap, reached through the state's allocator data, so no script can
// see, remove or replace it. Internal to the script host library.

#include "libqvxcommon/core/LogEvent.h"

#include <lua.hpp>

#include <cstddef>

namespace qvx::app {

struct LuaStateRecord {
    // allocator
    std::size_t used = 0; // bytes held by the state
    std::size_t limit = 0; // what scripts may make it hold
    bool limitReached = false; // an allocation was refused since the outermost call began
    bool* deletedFlag = nullptr; // set while LuaNewState waits for lua_newstate

    // instruction budget
    lua_State* mainThread = nullptr;
    long long remaining = 0; // instructions still allowed in this host call
    bool spent = false; // stays set until the next outermost host call
    int depth = 0; // host calls running; a nested one shares the outer budget

    // A host entry function accepts only the token the host set just before calling it,
    // so a script that gets hold of the function cannot make it cast its arguments.
    const void* pendingEntry = nullptr;

    // The host pointers (LuaHostPointer.h) by the address of their key, filled in order
    // and never emptied: a module reads one at nearly every call, and a short scan costs
    // a fraction of a registry look-up. Keys beyond these go to the registry.
    struct HostPointer {
        const void* key = nullptr;
        const void* pointer = nullptr;
    };
    static constexpr int kHostPointers = 12;
    HostPointer hostPointers[kHostPointers];

    // The event module's current event: the host's copy, valid while the host says so.
    qvx::common::LogEvent currentEvent;
    bool currentEventShown = false; // the event module reads currentEvent
};

// The record of a state made by LuaNewState (from any of its threads); null otherwise.
LuaStateRecord* LuaRecordOf(lua_State* L);

} // namespace qvx::app
