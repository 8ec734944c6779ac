#include "viewer/lua/LuaHostPointer.h"

#include "viewer/lua/LuaHostCall.h"
#include "viewer/lua/LuaStateRecord.h"

namespace qvx::app {

namespace {

struct Assignment {
    const LuaHostPointerKey* key;
    const void* pointer;
};

int StoreBody(lua_State* L, void* context)
{
    const auto* assignment = static_cast<const Assignment*>(context);
    lua_pushlightuserdata(L, const_cast<void*>(assignment->pointer));
    lua_rawsetp(L, LUA_REGISTRYINDEX, assignment->key);
    return 0;
}

// The key's slot in the state's record, or the first free one; null when the record is
// full (or the state has none) and the key lives in the registry.
LuaStateRecord::HostPointer* SlotOf(lua_State* L, const LuaHostPointerKey& key)
{
    LuaStateRecord* record = LuaRecordOf(L);
    if (record == nullptr)
        return nullptr;
    for (LuaStateRecord::HostPointer& slot : record->hostPointers) {
        if (slot.key == &key || slot.key == nullptr)
            return &slot;
    }
    return nullptr;
}

} // namespace

bool LuaSetHostPointer(lua_State* L, const LuaHostPointerKey& key, const void* pointer)
{
    if (LuaStateRecord::HostPointer* slot = SlotOf(L, key)) {
        slot->key = &key;
        slot->pointer = pointer;
        return true;
    }
    // A cleared pointer is stored as a null light userdata, never as nil, so the entry
    // stays and overwriting it later allocates nothing.
    if (lua_rawgetp(L, LUA_REGISTRYINDEX, &key) == LUA_TLIGHTUSERDATA) {
        lua_pop(L, 1);
        lua_pushlightuserdata(L, const_cast<void*>(pointer));
        lua_rawsetp(L, LUA_REGISTRYINDEX, &key);
        return true;
    }
    lua_pop(L, 1);
    Assignment assignment{&key, pointer};
    if (LuaRunProtected(L, StoreBody, &assignment, 0, 0) != LUA_OK) {
        lua_pop(L, 1);
        return false;
    }
    return true;
}

const void* LuaHostPointer(lua_State* L, const LuaHostPointerKey& key)
{
    if (const LuaStateRecord::HostPointer* slot = SlotOf(L, key))
        return slot->key == &key ? slot->pointer : nullptr; // a free slot: never set
    const void* pointer =
        lua_rawgetp(L, LUA_REGISTRYINDEX, &key) == LUA_TLIGHTUSERDATA ? lua_touserdata(L, -1) : nullptr;
    lua_pop(L, 1);
    return pointer;
}

} // namespace qvx::app
