/*
 * Packs Lua values into binary strings and reads them back, as the globals bpack and bunpack. Both
 * walk the format with NextItem, keep a current byte order that the order letters switch, and sort
 * the other letters by NumericWidth and LengthWidth. Numbers pass through unsigned bit patterns in
 * AppendUnsigned and ReadUnsigned, so neither alignment nor the host's byte order affects an
 * explicit < or >. bpack raises an error for a bad argument, while bunpack stops quietly where the
 * data runs out.
 */
#include "viewer/lua/LuaPack.h"

#include "viewer/lua/LuaNumbers.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace qvx::app {

namespace {

// A repeat count above this is cut: every repetition either takes an argument or
// reads at least one byte, so nothing sensible needs more.
constexpr unsigned MaxRepeat = 1000000000u;

// A letter without digits has count 1. An explicit 0 is kept, so "H0" takes no argument and reads
// nothing.
struct FormatItem {
    char letter = 0;
    unsigned count = 1;
    bool explicitCount = false;
};

// Reads the next letter and its count; false at the end of the format.
bool NextItem(const char*& f, const char* end, FormatItem& item)
{
    if (f >= end) {
        return false;
    }
    item.letter = *f++;
    item.count = 1;
    item.explicitCount = false;
    if (f < end && *f >= '0' && *f <= '9') {
        item.explicitCount = true;
        unsigned n = 0;
        while (f < end && *f >= '0' && *f <= '9') {
            const unsigned digit = static_cast<unsigned>(*f++ - '0');
            // Tests before multiplying so that n cannot overflow. With n at 100000000, a next
            // digit 0 gives exactly MaxRepeat, and a 1 is cut to it; further digits are consumed
            // but leave it there.
            n = n > (MaxRepeat - digit) / 10 ? MaxRepeat : n * 10 + digit;
        }
        item.count = n;
    }
    return true;
}

int BadCode(lua_State* L, char letter)
{
    char text[] = "bad code `?'";
    const unsigned char c = static_cast<unsigned char>(letter);
    // The placeholder is the third byte from the end, before the closing quote and the terminator.
    // Bytes outside printable ASCII are shown as a question mark.
    text[sizeof(text) - 3] = (c >= 0x20 && c < 0x7F) ? letter : '?';
    return luaL_argerror(L, 1, text);
}

// Widths are fixed whatever the host's C types are: 'l' is 4 bytes even where long has 8. Zero
// means not a numeric letter, and no width may exceed the 8-byte buffer in AppendUnsigned.
int NumericWidth(char letter)
{
    switch (letter) {
        case 'c':
        case 'b': return 1;
        case 'h':
        case 'H': return 2;
        case 'i':
        case 'I':
        case 'l':
        case 'L':
        case 'f': return 4;
        case 'd':
        case 'n': return 8;
        default: return 0;
    }
}

bool IsOrderLetter(char letter)
{
    return letter == '<' || letter == '>' || letter == '=';
}

bool IsBlank(char letter)
{
    return letter == ' ' || letter == ',';
}

bool BigEndianFor(char letter, bool current)
{
    if (letter == '<') {
        return false;
    }
    if (letter == '>') {
        return true;
    }
    if (letter == '=') {
        return std::endian::native == std::endian::big;
    }
    return current;
}

// Writes the low width bytes and drops the rest, so 300 packed as 'b' becomes 44. For 258 in two
// bytes the big-endian order is 01 02, the little-endian one 02 01.
void AppendUnsigned(luaL_Buffer& b, std::uint64_t value, int width, bool bigEndian)
{
    char bytes[8];
    for (int i = 0; i < width; ++i) {
        const int shift = 8 * (bigEndian ? width - 1 - i : i);
        bytes[i] = static_cast<char>((value >> shift) & 0xFF);
    }
    luaL_addlstring(&b, bytes, static_cast<size_t>(width));
}

// The caller must have checked that width bytes are left at p.
std::uint64_t ReadUnsigned(const unsigned char* p, int width, bool bigEndian)
{
    std::uint64_t value = 0;
    for (int i = 0; i < width; ++i) {
        const int shift = 8 * (bigEndian ? width - 1 - i : i);
        value |= static_cast<std::uint64_t>(p[i]) << shift;
    }
    return value;
}

// The low 64 bits (two's complement) of the number at arg truncated toward zero.
std::uint64_t CheckIntegerBits(lua_State* L, int arg)
{
    // Integers skip the detour through double, which would lose low bits above 2^53: 2^53 + 1
    // would pack as 0 instead of 1.
    if (lua_isinteger(L, arg)) {
        return static_cast<std::uint64_t>(lua_tointeger(L, arg));
    }
    return TruncatedLowBits(luaL_checknumber(L, arg));
}

void PackNumber(lua_State* L, luaL_Buffer& b, char letter, int arg, bool bigEndian)
{
    const int width = NumericWidth(letter);
    switch (letter) {
        case 'f': {
            const float value = ToFloatSafe(luaL_checknumber(L, arg));
            AppendUnsigned(b, std::bit_cast<std::uint32_t>(value), width, bigEndian);
            break;
        }
        case 'd':
        case 'n': {
            const double value = luaL_checknumber(L, arg);
            AppendUnsigned(b, std::bit_cast<std::uint64_t>(value), width, bigEndian);
            break;
        }
        default: AppendUnsigned(b, CheckIntegerBits(L, arg), width, bigEndian); break;
    }
}

// The narrowing cast decides the sign: a byte FF is -1 as 'c' and 255 as 'b'. The result is a
// lua_Number for the integer letters too, so scripts receive floats.
lua_Number UnpackNumber(char letter, const unsigned char* p, bool bigEndian)
{
    const int width = NumericWidth(letter);
    const std::uint64_t bits = ReadUnsigned(p, width, bigEndian);
    switch (letter) {
        case 'c': return static_cast<std::int8_t>(bits);
        case 'b': return static_cast<std::uint8_t>(bits);
        case 'h': return static_cast<std::int16_t>(bits);
        case 'H': return static_cast<std::uint16_t>(bits);
        case 'i':
        case 'l': return static_cast<std::int32_t>(bits);
        case 'I':
        case 'L': return static_cast<std::uint32_t>(bits);
        case 'f': return std::bit_cast<float>(static_cast<std::uint32_t>(bits));
        default: return std::bit_cast<double>(bits);
    }
}

// Size of the length field in front of a counted string; zero for other letters.
int LengthWidth(char letter)
{
    switch (letter) {
        case 'p': return 1;
        case 'P': return 2;
        case 'a': return 4;
        default: return 0;
    }
}

int Pack(lua_State* L)
{
    size_t formatLength = 0;
    const char* f = luaL_checklstring(L, 1, &formatLength);
    const char* const end = f + formatLength;
    int arg = 2;
    bool bigEndian = std::endian::native == std::endian::big;
    luaL_Buffer b;
    // An active buffer may keep a value of its own on top of the stack, so the arguments are read
    // by positive index only.
    luaL_buffinit(L, &b);
    FormatItem item;
    while (NextItem(f, end, item)) {
        const char letter = item.letter;
        if (IsBlank(letter)) {
            continue;
        }
        if (IsOrderLetter(letter)) {
            bigEndian = BigEndianFor(letter, bigEndian);
            continue; // its count has no effect
        }
        const int numeric = NumericWidth(letter);
        const int lengthWidth = LengthWidth(letter);
        if (numeric == 0 && lengthWidth == 0 && letter != 'A' && letter != 'z') {
            return BadCode(L, letter);
        }
        // Each repetition takes its own argument, for strings too: "A3" joins three strings here,
        // whereas in Unpack it reads one string of three bytes. A huge count ends with an error at
        // the first missing argument.
        for (unsigned n = 0; n < item.count; ++n, ++arg) {
            if (numeric != 0) {
                PackNumber(L, b, letter, arg, bigEndian);
                continue;
            }
            size_t length = 0;
            const char* text = luaL_checklstring(L, arg, &length);
            if (lengthWidth != 0) {
                // 255 for 'p', 65535 for 'P' and 4294967295 for 'a'; the shift by 32 needs the
                // 64-bit one. With ">P" the string "hi" becomes 00 02 68 69.
                const std::uint64_t limit = (std::uint64_t{1} << (8 * lengthWidth)) - 1;
                luaL_argcheck(L, length <= limit, arg, "string too long for its length field");
                AppendUnsigned(b, length, lengthWidth, bigEndian);
            }
            luaL_addlstring(&b, text, length);
            if (letter == 'z') {
                luaL_addchar(&b, '\0');
            }
        }
    }
    luaL_pushresult(&b);
    return 1;
}

// Lua's stack holds at most a million slots, and the error message itself needs room:
// refuse well before that.
constexpr int MaxUnpackResults = 200000;

// Makes room but pushes nothing, so it has to run before each push of a result. The three slots
// not counted are the data, the format and the position.
void PushResult(lua_State* L)
{
    if (lua_gettop(L) - 3 >= MaxUnpackResults || !lua_checkstack(L, LUA_MINSTACK)) {
        luaL_error(L, "too many results to unpack");
    }
}

// Returns the next position first and then the values read.
int Unpack(lua_State* L)
{
    size_t length = 0;
    const char* s = luaL_checklstring(L, 1, &length);
    size_t formatLength = 0;
    const char* f = luaL_checklstring(L, 2, &formatLength);
    const char* const end = f + formatLength;
    const lua_Number init = StartPosition(luaL_optnumber(L, 3, 1));
    const auto* data = reinterpret_cast<const unsigned char*>(s);
    // Drops the start argument but keeps both strings on the stack, which keeps s and f valid.
    lua_settop(L, 2);
    lua_pushnil(L); // slot 3 holds the position
    // Compared as floating point before the conversion to size_t, so an infinite or huge start
    // never reaches the cast. For four bytes, start 5 is accepted with nothing left to read, and 6
    // is returned unchanged.
    if (init > static_cast<lua_Number>(length) + 1) {
        lua_pushnumber(L, init); // nothing of s lies behind a start past its end
        lua_replace(L, 3);
        return 1;
    }
    size_t i = static_cast<size_t>(init) - 1; // 0-based, i <= length from here on
    bool bigEndian = std::endian::native == std::endian::big;
    FormatItem item;
    while (NextItem(f, end, item)) {
        const char letter = item.letter;
        if (IsBlank(letter)) {
            continue;
        }
        if (IsOrderLetter(letter)) {
            bigEndian = BigEndianFor(letter, bigEndian);
            continue;
        }
        const int numeric = NumericWidth(letter);
        const int lengthWidth = LengthWidth(letter);
        if (letter == 'A') {
            const size_t want = item.count;
            // Since i never exceeds length, the subtraction cannot wrap, while i + want might. A
            // count of 0 yields an empty string.
            if (want > length - i) {
                goto done;
            }
            PushResult(L);
            lua_pushlstring(L, s + i, want);
            i += want;
            continue;
        }
        if (numeric == 0 && lengthWidth == 0 && letter != 'z') {
            return BadCode(L, letter);
        }
        for (unsigned n = 0; n < item.count; ++n) {
            if (numeric != 0) {
                if (static_cast<size_t>(numeric) > length - i) {
                    goto done;
                }
                PushResult(L);
                lua_pushnumber(L, UnpackNumber(letter, data + i, bigEndian));
                i += static_cast<size_t>(numeric);
            } else if (letter == 'z') {
                // Without a zero byte the rest of the data is taken. For "ab", a zero and "c", the
                // first 'z' gives "ab" and skips the zero, the second gives "c", and a third stops
                // here.
                if (i >= length) {
                    goto done;
                }
                const void* zero = std::memchr(s + i, 0, length - i);
                const size_t taken =
                    zero != nullptr ? static_cast<size_t>(static_cast<const char*>(zero) - (s + i)) : length - i;
                PushResult(L);
                lua_pushlstring(L, s + i, taken);
                i += zero != nullptr ? taken + 1 : taken;
            } else {
                if (static_cast<size_t>(lengthWidth) > length - i) {
                    goto done;
                }
                const std::uint64_t want = ReadUnsigned(data + i, lengthWidth, bigEndian);
                // i has not moved yet, so when the contents are cut short the returned position
                // still points at the length field.
                if (want > length - i - static_cast<size_t>(lengthWidth)) {
                    goto done;
                }
                i += static_cast<size_t>(lengthWidth);
                PushResult(L);
                lua_pushlstring(L, s + i, static_cast<size_t>(want));
                i += static_cast<size_t>(want);
            }
        }
    }
done:
    // Values read before the stop are kept: "H2" on three bytes returns position 3 and one number.
    lua_pushnumber(L, static_cast<lua_Number>(i) + 1);
    lua_replace(L, 3);
    return lua_gettop(L) - 2;
}

} // namespace

void LuaOpenPack(lua_State* L)
{
    lua_pushcfunction(L, Pack);
    lua_setglobal(L, "bpack");
    lua_pushcfunction(L, Unpack);
    lua_setglobal(L, "bunpack");
}

} // namespace qvx::app
