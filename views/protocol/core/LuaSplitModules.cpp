// What only the split side offers: linestates, the line-state constants and sequences.

#include "views/protocol/core/EventSource.h"
#include "views/protocol/core/LineStates.h"
#include "views/protocol/core/LuaProtocolModules.h"
#include "views/protocol/core/ProtocolPointers.h"
#include "views/protocol/core/SequenceList.h"
#include "views/protocol/core/Telegram.h"

#include <algorithm>
#include <array>
#include <memory>

namespace qvx::protocol {

namespace {

// Line 1..8 of the last argument as 0..7; -1 outside or missing.
int LineArgument(lua_State* L)
{
    const int top = lua_gettop(L);
    int isnum = 0;
    const lua_Integer line = top > 0 ? lua_tointegerx(L, top, &isnum) : 0;
    if (!isnum) {
        if (top > 0 && lua_type(L, top) == LUA_TNUMBER) {
            const lua_Number n = lua_tonumber(L, top);
            if (n >= 1 && n < 9)
                return static_cast<int>(n) - 1;
        }
        return -1;
    }
    return line >= 1 && line <= 8 ? static_cast<int>(line - 1) : -1;
}

int Count(lua_State* L)
{
    const int line = LineArgument(L);
    if (line < 0) {
        lua_pushnil(L);
        return 1;
    }
    const LineChangeCounts* counts = pointers::LineCounts(L);
    lua_pushinteger(L, counts != nullptr ? static_cast<lua_Integer>(counts->counts[line]) : 0);
    return 1;
}

// What linestates.changed saw last, per line; never reset.
std::array<double, 8>& Remembered()
{
    static std::array<double, 8> values{};
    return values;
}

int Changed(lua_State* L)
{
    const int line = LineArgument(L);
    const LineChangeCounts* counts = pointers::LineCounts(L);
    if (line < 0) {
        lua_pushboolean(L, 0);
        return 1;
    }
    const double now = counts != nullptr ? counts->counts[line] : 0;
    const bool changed = now != Remembered()[line];
    Remembered()[line] = now;
    lua_pushboolean(L, changed);
    return 1;
}

struct SequenceFacts {
    int input = 0;
    double start = 0;
};

// What a Telegram of the entry would give (its input, the bytes of its input's events,
// its start) read straight from the events: a template asks for one at every telegram
// it closes, so no entry or time lists are built for it.
bool ReadSequence(const SequenceList& list, EventSource& events, std::size_t i, SequenceFacts& facts) noexcept
{
    try {
        const std::int64_t first = list.entries[i].first;
        std::int64_t last = list.entries[i].last;
        std::string& bytes = ScratchText();
        bytes.clear();
        qvx::common::LogEvent firstEvent;
        if (first >= 0 && last >= first && first <= 0xFFFFFFFFLL) {
            last = std::min<std::int64_t>(last, 0xFFFFFFFFLL);
            // The events come a block at a time (one call of the source for a whole
            // telegram of the usual size), their bytes join the text a block at a time.
            constexpr std::uint32_t kBlock = 16; // a telegram of the usual size; each is zeroed first
            qvx::common::LogEvent span[kBlock];
            char block[kBlock];
            bool more = true;
            for (std::int64_t k = first; more && k <= last;) {
                const auto want = static_cast<std::uint32_t>(std::min<std::int64_t>(kBlock, last - k + 1));
                const std::uint32_t got = events.ReadFew(static_cast<std::uint32_t>(k), want, span);
                if (got == 0)
                    break;
                if (k == first)
                    firstEvent = span[0];
                more = got == want;
                std::size_t inBlock = 0;
                for (std::uint32_t j = 0; j < got; ++j) {
                    if (span[j].Type() == firstEvent.Type())
                        block[inBlock++] = static_cast<char>(span[j].Data() & 0xFF);
                }
                bytes.append(block, inBlock);
                k += got;
            }
        }
        facts.input = firstEvent.Type() + 1;
        facts.start = EventSeconds(firstEvent);
        return true;
    } catch (...) {
        return false;
    }
}

int Get(lua_State* L)
{
    const SequenceList* list = pointers::Sequences(L);
    EventSource* events = pointers::Events(L);
    int isnum = 0;
    const lua_Integer i = lua_tointegerx(L, 1, &isnum);
    SequenceFacts facts;
    if (list != nullptr && isnum && i >= 0 && static_cast<unsigned long long>(i) < list->entries.size()) {
        const Sequence& entry = list->entries[static_cast<std::size_t>(i)];
        if (Telegram::IsTooLong(entry.first, entry.last)) {
            char text[160];
            Telegram::WriteTooLongText(text, sizeof text, i + 1, entry.first, entry.last);
            return luaL_error(L, "%s", text);
        }
    }
    if (list == nullptr || events == nullptr || !isnum || i < 0 ||
        static_cast<unsigned long long>(i) >= list->entries.size() ||
        !ReadSequence(*list, *events, static_cast<std::size_t>(i), facts)) {
        lua_pushnil(L);
        return 1;
    }
    lua_pushinteger(L, facts.input);
    const std::string& s = ScratchText();
    lua_pushlstring(L, s.data(), s.size());
    lua_pushnumber(L, facts.start);
    return 3;
}

} // namespace

void LuaOpenLineStates(lua_State* L)
{
    static const luaL_Reg functions[] = {{"count", Count}, {"changed", Changed}, {nullptr, nullptr}};
    luaL_newlib(L, functions);
    lua_setglobal(L, "linestates");
}

void LuaOpenLineStateConstants(lua_State* L)
{
    static const std::pair<const char*, int> constants[] = {
        {"UNCHANGED", kUnchanged}, {"STARTED", kStarted}, {"MODIFIED", kModified},
        {"COMPLETED", kCompleted}, {"REMOVED", kRemoved}, {"MARKED", kMarked},
    };
    for (const auto& [name, value] : constants) {
        lua_pushinteger(L, value);
        lua_setglobal(L, name);
    }
}

void LuaOpenSequences(lua_State* L)
{
    static const luaL_Reg functions[] = {{"get", Get}, {nullptr, nullptr}};
    luaL_newlib(L, functions);
    lua_setglobal(L, "sequences");
}

} // namespace qvx::protocol
