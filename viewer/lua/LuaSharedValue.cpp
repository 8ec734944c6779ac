/*
 * Carries single values between a SharedStore and Lua while keeping C++ exceptions and Lua errors
 * apart. A read first copies the value into plain fields, with text parked in a per-thread string,
 * and pushes it only after the store's objects are destroyed, so a Lua error skips no destructor.
 * A write uses no Lua state and turns exceptions into its return value.
 */
#include "viewer/lua/LuaSharedValue.h"

#include <string>

namespace qvx::app {

namespace {

// Text of a value found by Lookup; one per thread, so nothing on the C stack owns it.
std::string& Scratch()
{
    thread_local std::string text;
    return text;
}

struct Found {
    SharedValue::Kind kind = SharedValue::Empty;
    bool boolValue = false;
    double doubleValue = 0;
    std::int32_t intValue = 0;
};

bool Lookup(const SharedStore& store, const char* key, std::size_t keyLength, Found& found) noexcept
{
    try {
        SharedValue value;
        if (!store.Get(std::string(key, keyLength), value)) {
            return false;
        }
        found.kind = value.kind;
        found.boolValue = value.boolValue;
        found.doubleValue = value.doubleValue;
        found.intValue = value.intValue;
        if (value.kind == SharedValue::Text) {
            // The swap takes the text without copying it; it stays valid until the next text
            // lookup on this thread.
            Scratch().swap(value.textValue);
        }
        return true;
    } catch (...) {
        // A failed copy or lookup looks like a missing key, so the script reads nil.
        return false;
    }
}

} // namespace

bool IsSharedKey(lua_State* L, int index)
{
    // Only the type is read, so a number key is not turned into a string in its slot.
    const int type = lua_type(L, index);
    return type == LUA_TSTRING || type == LUA_TNUMBER;
}

void PushSharedValue(lua_State* L, const SharedStore& store, const char* key, std::size_t keyLength)
{
    Found found;
    if (!Lookup(store, key, keyLength, found)) {
        lua_pushnil(L);
        return;
    }
    switch (found.kind) {
        case SharedValue::Boolean: lua_pushboolean(L, found.boolValue); break;
        case SharedValue::Integer: lua_pushinteger(L, found.intValue); break;
        case SharedValue::Double: lua_pushnumber(L, found.doubleValue); break;
        case SharedValue::Text: {
            const std::string& text = Scratch();
            lua_pushlstring(L, text.data(), text.size());
            break;
        }
        default: lua_pushnil(L); break;
    }
}

bool StoreSharedValue(SharedStore& store, const char* key, std::size_t keyLength, SharedValue::Kind kind,
                      bool boolValue, double doubleValue, std::int32_t intValue, const char* text,
                      std::size_t textLength) noexcept
{
    try {
        SharedValue value;
        value.kind = kind;
        value.boolValue = boolValue;
        value.doubleValue = doubleValue;
        value.intValue = intValue;
        // For other kinds the text pointer is not touched and may be null.
        if (kind == SharedValue::Text) {
            value.textValue.assign(text, textLength);
        }
        return store.Set(std::string(key, keyLength), value);
    } catch (...) {
        return true; // out of memory: the value is not stored
    }
}

} // namespace qvx::app
