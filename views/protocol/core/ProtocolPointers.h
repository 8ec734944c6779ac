#pragma once
// Internal to the protocol modules: the registry keys of the host pointers and a
// scratch text for results, one per thread, so that no C++ object with a destructor
// lives across a Lua call that may raise.

#include "viewer/lua/LuaHostPointer.h"

#include <string>

namespace qvx::protocol {

class EventSource;
class Telegram;
struct BoxSettings;
struct LineChangeCounts;
struct SequenceList;

namespace pointers {

extern const qvx::app::LuaHostPointerKey kCurrent;
extern const qvx::app::LuaHostPointerKey kPrevious;
extern const qvx::app::LuaHostPointerKey kSequences;
extern const qvx::app::LuaHostPointerKey kEvents;
extern const qvx::app::LuaHostPointerKey kBoxes;
extern const qvx::app::LuaHostPointerKey kSettings;
extern const qvx::app::LuaHostPointerKey kLineCounts;

inline const Telegram* Current(lua_State* L)
{
    return qvx::app::LuaHostPointerTo<Telegram>(L, kCurrent);
}
inline const Telegram* Previous(lua_State* L)
{
    return qvx::app::LuaHostPointerTo<Telegram>(L, kPrevious);
}
inline const SequenceList* Sequences(lua_State* L)
{
    return qvx::app::LuaHostPointerTo<SequenceList>(L, kSequences);
}
inline EventSource* Events(lua_State* L)
{
    return const_cast<EventSource*>(qvx::app::LuaHostPointerTo<EventSource>(L, kEvents));
}
inline BoxSettings* Settings(lua_State* L)
{
    return const_cast<BoxSettings*>(qvx::app::LuaHostPointerTo<BoxSettings>(L, kSettings));
}
inline const LineChangeCounts* LineCounts(lua_State* L)
{
    return qvx::app::LuaHostPointerTo<LineChangeCounts>(L, kLineCounts);
}

} // namespace pointers

// The result text of a module function; valid until the next call on this thread.
std::string& ScratchText();

// Reads field name of the table at index as an integer (numbers truncated toward zero,
// a non-number gives fallback), as a text (pointer and length, valid while the table
// is), or tells whether it is present. Raise only as Lua raises (a metamethod).
long long FieldInteger(lua_State* L, int index, const char* name, long long fallback, bool* present = nullptr);
const char* FieldText(lua_State* L, int index, const char* name, std::size_t& length);

// A 1-based Lua index of a list of size entries (negative counts from the end) as a
// 0-based one; false when it lies outside or is not an integer.
bool EntryIndex(lua_State* L, int arg, std::size_t size, std::size_t& index);

} // namespace qvx::protocol
