#include "viewer/lua/LuaState.h"

#include "viewer/lua/LuaStateRecord.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>

namespace qvx::app {

const char* const MemoryLimitNote = "(a script may use at most 256 MiB)";

namespace {

// Room beyond the limit for the host's own work between script calls (arguments,
// messages), so a script that filled its memory cannot make the host fail outside a
// protected call.
constexpr std::size_t HostReserve = std::size_t{16} << 20;

std::atomic<std::size_t> g_memoryCeiling{0};

void* LimitedAlloc(void* ud, void* block, std::size_t osize, std::size_t nsize)
{
    auto* record = static_cast<LuaStateRecord*>(ud);
    const std::size_t old = block != nullptr ? osize : 0; // without a block, osize is a type tag
    if (nsize == 0) {
        std::free(block);
        record->used -= old;
        if (record->used == 0 && old != 0) {
            // The last block of the state is gone: lua_close (or a failed lua_newstate) ends here.
            if (record->deletedFlag != nullptr) {
                *record->deletedFlag = true;
            }
            delete record;
        }
        return nullptr;
    }
    if (nsize > old) {
        const std::size_t cap = record->limit + (record->depth == 0 ? HostReserve : 0);
        if (nsize - old > cap || record->used > cap - (nsize - old)) {
            record->limitReached = true;
            return nullptr; // Lua collects garbage, tries again, then raises its memory error
        }
    }
    void* moved = std::realloc(block, nsize);
    if (moved == nullptr) {
        return nsize <= old ? block : nullptr; // shrinking must not fail: keep the larger block
    }
    record->used = record->used - old + nsize;
    return moved;
}

int Panic(lua_State* L)
{
    const char* message = lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : "error object is not a string";
    std::fprintf(stderr, "PANIC: unprotected error in call to Lua API (%s)\n", message);
    std::fflush(stderr);
    return 0; // Lua aborts
}

} // namespace

LuaStateRecord* LuaRecordOf(lua_State* L)
{
    void* ud = nullptr;
    if (L == nullptr || lua_getallocf(L, &ud) != LimitedAlloc) {
        return nullptr;
    }
    return static_cast<LuaStateRecord*>(ud);
}

void LuaSetMemoryCeiling(std::size_t bytes)
{
    g_memoryCeiling.store(bytes, std::memory_order_relaxed);
}

lua_State* LuaNewState(std::size_t memoryLimit)
{
    auto* record = new (std::nothrow) LuaStateRecord;
    if (record == nullptr) {
        return nullptr;
    }
    const std::size_t ceiling = g_memoryCeiling.load(std::memory_order_relaxed);
    record->limit = ceiling != 0 && ceiling < memoryLimit ? ceiling : memoryLimit;
    bool deleted = false;
    record->deletedFlag = &deleted;
    lua_State* L = lua_newstate(LimitedAlloc, record);
    if (L == nullptr) {
        if (!deleted) {
            delete record;
        }
        return nullptr;
    }
    record->deletedFlag = nullptr;
    record->mainThread = L;
    lua_atpanic(L, Panic);
    return L;
}

bool LuaIsHostState(lua_State* L)
{
    return LuaRecordOf(L) != nullptr;
}

std::size_t LuaMemoryInUse(lua_State* L)
{
    const LuaStateRecord* record = LuaRecordOf(L);
    return record != nullptr ? record->used : 0;
}

} // namespace qvx::app
