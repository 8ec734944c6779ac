#pragma once
// One value of a SharedStore read or written from a Lua C function: the table shared
// and the protocol view's widget tables. The store works with strings and a lock, so
// these helpers catch every C++ exception and hold no C++ object across a Lua call
// that could raise an error.

#include "viewer/lua/SharedStore.h"

#include <lua.hpp>

#include <cstddef>
#include <cstdint>

namespace qvx::app {

// A string or a number: what a key may be.
bool IsSharedKey(lua_State* L, int index);

// Pushes the value stored under the key (nil when there is none): a boolean, an
// integer, a number or a string, as the store holds it.
void PushSharedValue(lua_State* L, const SharedStore& store, const char* key, std::size_t keyLength);

// Stores the value; the text is read for SharedValue::Text only. False when the
// store refused it for its bound; out of memory stores nothing and returns true.
bool StoreSharedValue(SharedStore& store, const char* key, std::size_t keyLength, SharedValue::Kind kind,
                      bool boolValue, double doubleValue, std::int32_t intValue, const char* text,
                      std::size_t textLength) noexcept;

} // namespace qvx::app
