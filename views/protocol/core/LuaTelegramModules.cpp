// How a template's out function reads telegrams: the telegram userdata, the tables
// telegrams, tg and tgprev, and hex for telegrams that carry hexadecimal text.

#include "libqvxcommon/core/NumberText.h"
#include "views/protocol/core/EventSource.h"
#include "views/protocol/core/LuaProtocolModules.h"
#include "views/protocol/core/ProtocolPointers.h"
#include "views/protocol/core/SequenceList.h"
#include "views/protocol/core/Telegram.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

namespace qvx::protocol {

namespace {

// The registry key that ties PushTelegram and the type tests to the metatable. LuaOpenTelegrams
// must have run in a state first: without it the userdata gets no metatable and so no finalizer.
const char* const kTelegramMeta = "qvx_protocol.telegram";

// ---- building ------------------------------------------------------------------------

Telegram* BuildTelegram(EventSource& events, const Sequence& entry, std::int32_t number, double characterTime) noexcept
{
    try {
        return new Telegram(events, entry.first, entry.last, number, characterTime);
    } catch (...) {
        return nullptr;
    }
}

// Pushes a telegram userdata that owns a new telegram of list entry index, or nil.
void PushTelegram(lua_State* L, const SequenceList& list, EventSource& events, long long index, double characterTime)
{
    // Exactly one value is left on the stack on each path, nil for an index outside the list.
    if (index < 0 || static_cast<unsigned long long>(index) >= list.entries.size()) {
        lua_pushnil(L);
        return;
    }
    // The userdata first: once it holds the telegram, its finalizer frees it whatever
    // happens next.
    auto** slot = static_cast<Telegram**>(lua_newuserdata(L, sizeof(Telegram*)));
    *slot = nullptr;
    // The metatable goes on while the slot is still null, so the finalizer finds either null,
    // which delete ignores, or a finished telegram.
    luaL_setmetatable(L, kTelegramMeta);
    *slot = BuildTelegram(events, list.entries[static_cast<std::size_t>(index)], static_cast<std::int32_t>(index + 1),
                          characterTime);
    if (*slot == nullptr) {
        lua_pop(L, 1);
        lua_pushnil(L);
    }
}

// ---- telegram userdata ----------------------------------------------------------------

const Telegram* Checked(lua_State* L)
{
    // luaL_testudata gives null for a value of another type where luaL_checkudata would raise an
    // error, so a wrong self reads as nil. A telegram already freed through __gc also comes back
    // as null.
    auto** slot = static_cast<Telegram**>(luaL_testudata(L, 1, kTelegramMeta));
    return slot != nullptr ? *slot : nullptr;
}

int Gc(lua_State* L)
{
    auto** slot = static_cast<Telegram**>(luaL_testudata(L, 1, kTelegramMeta));
    if (slot != nullptr) {
        delete *slot;
        *slot = nullptr; // a second call (a script may call __gc itself) finds nothing
    }
    return 0;
}

bool EntryOf(lua_State* L, const Telegram*& t, std::size_t& i)
{
    t = Checked(L);
    // A null telegram stops the test before Size is asked for; the callers then push nil and leave
    // t and i unread.
    return t != nullptr && EntryIndex(L, 2, t->Size(), i);
}

int UData(lua_State* L)
{
    const Telegram* t = nullptr;
    std::size_t i = 0;
    if (!EntryOf(L, t, i))
        lua_pushnil(L);
    else
        lua_pushinteger(L, t->Data(i));
    return 1;
}

int UDataTime(lua_State* L)
{
    const Telegram* t = nullptr;
    std::size_t i = 0;
    if (!EntryOf(L, t, i))
        lua_pushnil(L);
    else
        lua_pushnumber(L, t->Time(i));
    return 1;
}

int UGetError(lua_State* L)
{
    const Telegram* t = nullptr;
    std::size_t i = 0;
    if (!EntryOf(L, t, i))
        lua_pushnil(L);
    else
        lua_pushinteger(L, t->Error(i));
    return 1;
}

int UIsBreak(lua_State* L)
{
    const Telegram* t = nullptr;
    std::size_t i = 0;
    if (!EntryOf(L, t, i))
        lua_pushnil(L);
    else
        lua_pushboolean(L, t->IsBreak(i));
    return 1;
}

int PushDir(lua_State* L, const Telegram* t)
{
    // The Push functions serve both the userdata methods and the tables tg and tgprev, and turn a
    // null telegram into nil. An input of 0 is reported as 1.
    if (t == nullptr)
        lua_pushnil(L);
    else
        lua_pushinteger(L, t->Input() + 1);
    return 1;
}
int PushDuration(lua_State* L, const Telegram* t)
{
    if (t == nullptr)
        lua_pushnil(L);
    else
        lua_pushnumber(L, t->ShownLengthSeconds());
    return 1;
}
int PushNumber(lua_State* L, const Telegram* t)
{
    if (t == nullptr)
        lua_pushnil(L);
    else
        lua_pushinteger(L, t->Number());
    return 1;
}
int PushSize(lua_State* L, const Telegram* t)
{
    if (t == nullptr)
        lua_pushnil(L);
    else
        lua_pushinteger(L, static_cast<lua_Integer>(t->Size()));
    return 1;
}
int PushTime(lua_State* L, const Telegram* t)
{
    if (t == nullptr)
        lua_pushnil(L);
    else
        lua_pushnumber(L, t->StartSeconds());
    return 1;
}

bool FillString(const Telegram& t) noexcept
{
    // Copies the string into the shared scratch text first. lua_pushlstring can raise a memory
    // error that skips destructors, so no local std::string may be alive when it runs.
    try {
        ScratchText() = t.String();
        return true;
    } catch (...) {
        return false;
    }
}

int PushString(lua_State* L, const Telegram* t)
{
    if (t == nullptr || !FillString(*t)) {
        lua_pushnil(L);
        return 1;
    }
    const std::string& s = ScratchText();
    lua_pushlstring(L, s.data(), s.size());
    return 1;
}

int UDir(lua_State* L)
{
    return PushDir(L, Checked(L));
}
int UDuration(lua_State* L)
{
    return PushDuration(L, Checked(L));
}
int UNumber(lua_State* L)
{
    return PushNumber(L, Checked(L));
}
int USize(lua_State* L)
{
    return PushSize(L, Checked(L));
}
int UString(lua_State* L)
{
    return PushString(L, Checked(L));
}
int UTime(lua_State* L)
{
    return PushTime(L, Checked(L));
}

struct DumpOptions {
    bool decimal = false;
    long long first = 1;
    // Negative indexes count back from the end, so -1 is the last entry.
    long long last = -1;
    const char* sep = " ";
    std::size_t sepLength = 1;
    int width = 3;
    long long max = 0;
    // Tells an explicit max of 0, which leaves just the marker of a longer dump, from no max at
    // all.
    bool hasMax = false;
};

// 1-based index (negative from the end) as 0-based, wrapped as the unsigned
// comparison of the dump takes it.
unsigned long long DumpIndex(long long i, long long size)
{
    // With 10 entries, 1 gives 0 and -1 gives 9. An index of -11 gives -1, which wraps to a huge
    // number that DumpText then cuts down to the last entry of the dump.
    return static_cast<unsigned long long>(i > 0 ? i - 1 : size + i);
}

bool DumpText(const Telegram& t, const DumpOptions& o) noexcept
{
    try {
        std::string& out = ScratchText();
        out.clear();
        const long long size = static_cast<long long>(t.Size());
        unsigned long long last = DumpIndex(o.last, size);
        unsigned long long first = DumpIndex(o.first, size);
        // Needs a telegram with entries, since size - 1 would wrap at 0; UDump sees to that. A
        // first behind last is pulled back to it, so at least one entry is dumped: first 5 and
        // last 3 give the third entry alone.
        last = std::min<unsigned long long>(last, static_cast<unsigned long long>(size - 1));
        first = std::min(first, last);
        unsigned long long max =
            o.hasMax && o.max >= 0 ? static_cast<unsigned long long>(o.max) : static_cast<unsigned long long>(size);
        // Halved, max becomes the count shown at each end. A dump just one entry longer than max
        // is not shortened: for 5 entries and max 4, last - first is 4 and all are written.
        if (max < last - first) {
            max /= 2;
        }
        char digits[32];
        for (unsigned long long k = first; k <= last;) {
            // For entries 0 to 9 and max 4, halved to 2, the loop writes 0 and 1, a marker for 9 -
            // 0 - 4 + 1 = 6 entries, then continues at 9 - 2 + 1 = 8 and writes 8 and 9.
            if (k < first + max || k + max >= last) {
                // Decimal values take three digits whatever the width; 65 gives 065 in decimal and
                // 041 in hexadecimal at width 3.
                if (o.decimal)
                    std::snprintf(digits, sizeof digits, "%03d", t.Data(static_cast<std::size_t>(k)));
                else
                    std::snprintf(digits, sizeof digits, "%0*X", o.width, t.Data(static_cast<std::size_t>(k)));
                out += digits;
                if (k != last)
                    out.append(o.sep, o.sepLength);
                ++k;
            } else {
                std::snprintf(digits, sizeof digits, "%llu", last - first - 2 * max + 1);
                out += " ...[";
                out += digits;
                out += "]... ";
                k = last - max + 1;
            }
        }
        return true;
    } catch (...) {
        return false;
    }
}

int UDump(lua_State* L)
{
    const Telegram* t = Checked(L);
    if (t == nullptr || t->Size() == 0) {
        lua_pushnil(L);
        return 1;
    }
    if (lua_type(L, 2) != LUA_TTABLE) {
        lua_pushliteral(L, "");
        return 1;
    }
    DumpOptions o;
    o.decimal = FieldInteger(L, 2, "base", 16) == 10;
    o.first = FieldInteger(L, 2, "first", 1);
    o.last = FieldInteger(L, 2, "last", -1);
    std::size_t length = 0;
    if (const char* sep = FieldText(L, 2, "sep", length)) {
        o.sep = sep;
        o.sepLength = length;
    }
    long long width = FieldInteger(L, 2, "width", 3);
    o.width = static_cast<int>(width < 1 ? 1 : width > 3 ? 3 : width);
    o.max = FieldInteger(L, 2, "max", 0, &o.hasMax);
    if (!DumpText(*t, o)) {
        lua_pushnil(L);
        return 1;
    }
    const std::string& s = ScratchText();
    lua_pushlstring(L, s.data(), s.size());
    return 1;
}

// ---- telegrams -----------------------------------------------------------------------

int At(lua_State* L)
{
    const SequenceList* list = pointers::Sequences(L);
    EventSource* events = pointers::Events(L);
    const Telegram* current = pointers::Current(L);
    int isnum = 0;
    const lua_Integer n = lua_tointegerx(L, 1, &isnum);
    if (list == nullptr || events == nullptr || !isnum || n == 0 || (n < 0 && current == nullptr)) {
        lua_pushnil(L);
        return 1;
    }
    // A positive n is an absolute telegram number, a negative one counts back from the current
    // telegram. While telegram 7 is rendered, -1 gives index 6, telegram 7 itself, and -2 gives
    // index 5, telegram 6.
    const long long index = n > 0 ? static_cast<long long>(n) - 1 : current->Number() + static_cast<long long>(n);
    if (index >= 0 && static_cast<unsigned long long>(index) < list->entries.size()) {
        const Sequence& entry = list->entries[static_cast<std::size_t>(index)];
        if (Telegram::IsTooLong(entry.first, entry.last)) {
            // A plain array, because luaL_error does not return and may skip destructors.
            char text[160];
            Telegram::WriteTooLongText(text, sizeof text, index + 1, entry.first, entry.last);
            return luaL_error(L, "%s", text);
        }
    }
    // Without a current telegram the character time is 0. An index past the end or before the
    // start becomes nil in PushTelegram.
    PushTelegram(L, *list, *events, index, current != nullptr ? current->CharacterTime() : 0.0);
    return 1;
}

int This(lua_State* L)
{
    // Script arguments are dropped so that the pushed -1 becomes argument 1, which At reads.
    lua_settop(L, 0);
    lua_pushinteger(L, -1);
    return At(L);
}

int Prev(lua_State* L)
{
    lua_settop(L, 0);
    // For the first telegram this leads to index -1 and so to nil.
    lua_pushinteger(L, -2);
    return At(L);
}

// ---- tg and tgprev -------------------------------------------------------------------

template <const Telegram* (*Which)(lua_State*)>
struct TableOf {
    // Which looks the telegram up at each call, so the tables, opened once, follow whatever the
    // host pointers name at that moment and read nil while they are unset. No self is passed, so
    // the index is argument 1, running from 1 to Size.
    static int Data(lua_State* L)
    {
        const Telegram* t = Which(L);
        int isnum = 0;
        const lua_Integer i = lua_tointegerx(L, 1, &isnum);
        if (t == nullptr || !isnum || i < 1 || static_cast<unsigned long long>(i) > t->Size())
            lua_pushnil(L);
        else
            lua_pushinteger(L, t->Data(static_cast<std::size_t>(i - 1)));
        return 1;
    }
    static int Dir(lua_State* L) { return PushDir(L, Which(L)); }
    static int Duration(lua_State* L) { return PushDuration(L, Which(L)); }
    static int Number(lua_State* L) { return PushNumber(L, Which(L)); }
    static int Size(lua_State* L) { return PushSize(L, Which(L)); }
    static int Time(lua_State* L) { return PushTime(L, Which(L)); }
    static int String(lua_State* L);
};

bool TgStringText(const Telegram& t, long long pos, long long len, const char* unprintable,
                  std::size_t unprintableLength) noexcept
{
    try {
        std::string& out = ScratchText();
        out.clear();
        const long long size = static_cast<long long>(t.Size());
        // A range that does not fit gives an empty string, not a clipped one. With 5 entries, pos
        // 4 and len 2 fit (3 + 2 = 5) and len 3 does not.
        if (pos - 1 < 0 || len <= 0 || pos - 1 + len > size) {
            return true;
        }
        for (long long k = pos - 1; k < pos - 1 + len; ++k) {
            const int byte = t.Data(static_cast<std::size_t>(k)) & 0xFF;
            // Without a replacement, raw bytes pass through. With "?" the bytes 0x41 0x0D become
            // "A?"; a longer replacement makes the result longer than len.
            if (unprintableLength == 0 || (byte >= 0x20 && byte <= 0x7E))
                out.push_back(static_cast<char>(byte));
            else
                out.append(unprintable, unprintableLength);
        }
        return true;
    } catch (...) {
        return false;
    }
}

template <const Telegram* (*Which)(lua_State*)>
int TableOf<Which>::String(lua_State* L)
{
    const Telegram* t = Which(L);
    if (t == nullptr || lua_type(L, 1) != LUA_TTABLE) {
        lua_pushnil(L);
        return 1;
    }
    const long long pos = FieldInteger(L, 1, "pos", 1);
    // The default is the whole telegram, so a pos above 1 needs its own len to stay in range.
    const long long len = FieldInteger(L, 1, "len", static_cast<long long>(t->Size()));
    std::size_t length = 0;
    const char* unprintable = FieldText(L, 1, "unprintable", length);
    if (!TgStringText(*t, pos, len, unprintable, unprintable != nullptr ? length : 0)) {
        lua_pushnil(L);
        return 1;
    }
    const std::string& s = ScratchText();
    lua_pushlstring(L, s.data(), s.size());
    return 1;
}

template <const Telegram* (*Which)(lua_State*)>
void OpenTable(lua_State* L, const char* name)
{
    using T = TableOf<Which>;
    const luaL_Reg functions[] = {
        {"data", T::Data}, {"dir", T::Dir},       {"duration", T::Duration}, {"number", T::Number},
        {"size", T::Size}, {"string", T::String}, {"time", T::Time},         {nullptr, nullptr},
    };
    luaL_newlib(L, functions);
    lua_setglobal(L, name);
}

// ---- hex -----------------------------------------------------------------------------

// A byte that is no hex digit counts as 0.
int Digit(int c)
{
    return std::max(0, qvx::common::HexDigitValue(static_cast<char>(c)));
}

int Char(const Telegram& t, unsigned long long k)
{
    return t.Data(static_cast<std::size_t>(k)) & 0xFF;
}

struct HexOptions {
    // p is the 0-based start and n the length in characters, two of which make one byte.
    long long p = 0;
    long long n = 0;
    bool bigEndian = false;
    const char* sep = " ";
    std::size_t sepLength = 1;
};

HexOptions ReadHexOptions(lua_State* L, long long defaultLength)
{
    HexOptions o;
    o.n = defaultLength;
    if (lua_type(L, 1) == LUA_TTABLE) {
        o.p = FieldInteger(L, 1, "pos", 1) - 1;
        o.n = FieldInteger(L, 1, "len", defaultLength);
        std::size_t length = 0;
        const char* order = FieldText(L, 1, "order", length);
        // Only the exact text BE selects big-endian; anything else, or no order, is little-endian.
        o.bigEndian = order != nullptr && length == 2 && std::memcmp(order, "BE", 2) == 0;
        if (const char* sep = FieldText(L, 1, "sep", length)) {
            o.sep = sep;
            o.sepLength = length;
        }
    }
    return o;
}

// The characters' value, or false when the field does not end before the telegram's
// last character (compared unsigned, so a negative position fails as well).
bool HexValue(const Telegram& t, const HexOptions& o, std::uint32_t& value)
{
    value = 0;
    const auto p = static_cast<unsigned long long>(o.p);
    const auto end = p + static_cast<unsigned long long>(o.n);
    // Four characters from p 0 need at least 5 entries, since end = 4 must be below Size. That
    // spare entry also keeps k + 1 in range in the loop when n is odd.
    if (end >= t.Size() || o.p < 0 || o.n < 0) {
        return false;
    }
    // Reads pairs in telegram order, so "1A2B" gives 0x1A * 256 + 0x2B = 0x1A2B. Past eight
    // characters the 32-bit value keeps just the last four bytes.
    for (unsigned long long k = p; k < end; k += 2) {
        value = value * 256 + static_cast<std::uint32_t>(16 * Digit(Char(t, k)) + Digit(Char(t, k + 1)));
    }
    return true;
}

std::uint32_t Reverse(std::uint32_t v, int bytes)
{
    // Takes the lowest byte first: 0x1A2B with 2 bytes becomes 0x2B1A. Bytes above the given count
    // are dropped.
    std::uint32_t out = 0;
    for (int i = 0; i < bytes; ++i) {
        out = out << 8 | (v & 0xFF);
        v >>= 8;
    }
    return out;
}

enum class HexKind { Byte, Int16, Uint16, Int32, Uint32, Float };

template <HexKind Kind, int DefaultLength>
int HexNumber(lua_State* L)
{
    const Telegram* t = pointers::Current(L);
    if (t == nullptr) {
        lua_pushnil(L);
        return 1;
    }
    const HexOptions o = ReadHexOptions(L, DefaultLength);
    std::uint32_t v = 0;
    // A field outside the telegram reads as 0, unlike the nil for a missing telegram.
    if (!HexValue(*t, o, v)) {
        lua_pushinteger(L, 0);
        return 1;
    }
    switch (Kind) {
        case HexKind::Byte: lua_pushinteger(L, v); break;
        case HexKind::Int16:
        case HexKind::Uint16: {
            // Keeps the low two bytes, then swaps them unless BE was asked for: "1A2B" gives 11034
            // by default and 6699 with BE.
            std::uint16_t w = static_cast<std::uint16_t>(v);
            if (!o.bigEndian)
                w = static_cast<std::uint16_t>(Reverse(w, 2));
            // The signed cast makes 0xFFFE come out as -2, where uint16 gives 65534.
            if (Kind == HexKind::Int16)
                lua_pushinteger(L, static_cast<std::int16_t>(w));
            else
                lua_pushinteger(L, w);
            break;
        }
        case HexKind::Int32:
        case HexKind::Uint32:
        case HexKind::Float: {
            if (!o.bigEndian)
                v = Reverse(v, 4);
            if (Kind == HexKind::Int32) {
                lua_pushinteger(L, static_cast<std::int32_t>(v));
            } else if (Kind == HexKind::Uint32) {
                lua_pushinteger(L, v);
            } else {
                // Copies the bits instead of converting the number: "0000803F" is swapped to
                // 0x3F800000, which is 1.0.
                float f = 0;
                std::memcpy(&f, &v, sizeof f);
                lua_pushnumber(L, static_cast<lua_Number>(f));
            }
            break;
        }
    }
    return 1;
}

bool HexStringText(const Telegram& t, HexOptions o, bool decode) noexcept
{
    try {
        std::string& out = ScratchText();
        out.clear();
        // Without decode an odd last character is dropped so that just whole pairs are written:
        // len 5 is treated as 4.
        if (!decode && o.n % 2 != 0)
            o.n -= 1;
        const long long size = static_cast<long long>(t.Size());
        // As with HexValue, one more entry must follow the field; otherwise the result is an empty
        // string.
        if (o.p < 0 || o.n <= 0 || o.p + o.n >= size) {
            return true;
        }
        for (long long k = o.p; k < o.p + o.n; k += 2) {
            const auto a = static_cast<unsigned long long>(k);
            // Decoding turns "4142" into the two bytes "AB", while the other branch turns it into
            // "41 42 ", with the separator after the last pair too.
            if (decode) {
                out.push_back(static_cast<char>(16 * Digit(Char(t, a)) + Digit(Char(t, a + 1))));
            } else {
                out.push_back(static_cast<char>(Char(t, a)));
                out.push_back(static_cast<char>(Char(t, a + 1)));
                out.append(o.sep, o.sepLength);
            }
        }
        return true;
    } catch (...) {
        return false;
    }
}

template <bool Decode>
int HexText(lua_State* L)
{
    const Telegram* t = pointers::Current(L);
    if (t == nullptr) {
        lua_pushnil(L);
        return 1;
    }
    // The default length is 0, so without len both functions return an empty string.
    const HexOptions o = ReadHexOptions(L, 0);
    if (!HexStringText(*t, o, Decode)) {
        lua_pushnil(L);
        return 1;
    }
    const std::string& s = ScratchText();
    lua_pushlstring(L, s.data(), s.size());
    return 1;
}

} // namespace

void LuaOpenTelegrams(lua_State* L)
{
    static const luaL_Reg methods[] = {
        {"data", UData},    {"datatime", UDataTime}, {"dir", UDir},         {"duration", UDuration},
        {"dump", UDump},    {"geterror", UGetError}, {"isbreak", UIsBreak}, {"number", UNumber},
        {"size", USize},    {"string", UString},     {"time", UTime},       {"__gc", Gc},
        {nullptr, nullptr},
    };
    luaL_newmetatable(L, kTelegramMeta);
    luaL_setfuncs(L, methods, 0);
    // The metatable serves as its own __index, so the methods and __gc share one table; t:data(1)
    // finds UData there.
    lua_pushvalue(L, -1);
    lua_setfield(L, -2, "__index");
    lua_pop(L, 1);

    static const luaL_Reg functions[] = {
        {"at", At},
        {"this", This},
        {"prev", Prev},
        {nullptr, nullptr},
    };
    luaL_newlib(L, functions);
    lua_setglobal(L, "telegrams");
}

void LuaOpenTelegramTables(lua_State* L)
{
    OpenTable<pointers::Current>(L, "tg");
    OpenTable<pointers::Previous>(L, "tgprev");
}

void LuaOpenHex(lua_State* L)
{
    // The second template argument is the len used when the script gives none, in characters: 2
    // per byte, so 8 for 32 bits.
    static const luaL_Reg functions[] = {
        {"byte", HexNumber<HexKind::Byte, 2>},
        {"int8", HexNumber<HexKind::Byte, 2>},
        {"int16", HexNumber<HexKind::Int16, 4>},
        {"uint16", HexNumber<HexKind::Uint16, 4>},
        {"int32", HexNumber<HexKind::Int32, 8>},
        {"uint32", HexNumber<HexKind::Uint32, 8>},
        {"float", HexNumber<HexKind::Float, 8>},
        {"string", HexText<false>},
        {"decode", HexText<true>},
        {nullptr, nullptr},
    };
    luaL_newlib(L, functions);
    lua_setglobal(L, "hex");
}

} // namespace qvx::protocol
