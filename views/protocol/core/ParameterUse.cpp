#include "views/protocol/core/ParameterUse.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace qvx::protocol {

namespace {

// Collects the dump; stops (non-zero) when the text cannot grow.
int Collect(lua_State*, const void* p, std::size_t size, void* ud) noexcept
{
    try {
        static_cast<std::string*>(ud)->append(static_cast<const char*>(p), size);
        return 0;
    } catch (...) {
        return 1;
    }
}

// The opcodes of Lua 5.3 (lopcodes.h) that this reader tells apart.
enum Op : unsigned {
    Move = 0, LoadK, LoadKx, LoadBool, LoadNil, GetUpval, GetTabUp, GetTable, SetTabUp, SetUpval, SetTable, NewTable,
    Self, Add, Sub, Mul, Mod, Pow, Div, IDiv, BAnd, BOr, BXor, Shl, Shr, Unm, BNot, Not, Len, Concat, Jmp, Eq, Lt, Le,
    Test, TestSet, Call, TailCall, Return, ForLoop, ForPrep, TForCall, TForLoop, SetList, Closure, VarArg, ExtraArg,
    OpCount
};

constexpr unsigned kRkConstant = 1u << 8; // an RK operand naming a constant, not a register
constexpr unsigned kToTop = 1u << 16; // a range that runs to the top of the stack

bool InRange(unsigned r, unsigned first, unsigned last)
{
    return r >= first && r <= last;
}

// Whether instruction i may read register r.
bool Reads(std::uint32_t i, unsigned r)
{
    const unsigned op = i & 0x3F;
    const unsigned a = (i >> 6) & 0xFF;
    const unsigned c = (i >> 14) & 0x1FF;
    const unsigned b = (i >> 23) & 0x1FF;
    const auto rk = [r](unsigned x) { return (x & kRkConstant) == 0 && x == r; };
    // Registers a .. a + n - 1, or a up to the top when n counts from the top.
    const auto from = [r, a](unsigned n) { return n == kToTop ? r >= a : n > 0 && InRange(r, a, a + n - 1); };
    switch (op) {
        case Move:
        case Unm:
        case BNot:
        case Not:
        case Len:
        case TestSet: return b == r;
        case LoadK:
        case LoadKx:
        case LoadBool:
        case LoadNil:
        case GetUpval:
        case NewTable:
        case Jmp:
        case VarArg:
        case ExtraArg: return false;
        case GetTabUp: return rk(c);
        case GetTable:
        case Self: return b == r || rk(c);
        case SetTabUp:
        case Add:
        case Sub:
        case Mul:
        case Mod:
        case Pow:
        case Div:
        case IDiv:
        case BAnd:
        case BOr:
        case BXor:
        case Shl:
        case Shr:
        case Eq:
        case Lt:
        case Le: return rk(b) || rk(c);
        case SetTable: return a == r || rk(b) || rk(c);
        case SetUpval:
        case Test: return a == r;
        case Concat: return InRange(r, b, c);
        case Call:
        case TailCall: return from(b == 0 ? kToTop : b);
        case Return: return from(b == 0 ? kToTop : b - 1);
        case SetList: return from(b == 0 ? kToTop : b + 1);
        case ForLoop:
        case ForPrep:
        case TForCall: return from(3);
        case TForLoop: return a + 1 == r;
        default: return true; // a closure may capture it; an unknown opcode may do anything
    }
}

// The code of the dumped function: what follows the header, the upvalue count and the
// function's first fields. False when the dump is not one of this build's Lua 5.3.
bool CodeOf(const std::string& dump, std::uint32_t& count, const char*& code)
{
    static const unsigned char header[] = {0x1B, 'L', 'u', 'a', 0x53, 0, 0x19, 0x93, '\r', '\n', 0x1A, '\n',
                                           sizeof(int), sizeof(std::size_t), 4, sizeof(lua_Integer),
                                           sizeof(lua_Number)};
    // header, the check integer and number, the upvalue count, no source (stripped),
    // linedefined, lastlinedefined, the parameter, vararg and stack bytes
    const std::size_t codeAt = sizeof(header) + sizeof(lua_Integer) + sizeof(lua_Number) + 1 + 1 + 2 * sizeof(int) + 3;
    if (sizeof(int) != 4 || dump.size() < codeAt + 4 || std::memcmp(dump.data(), header, sizeof(header)) != 0 ||
        dump[sizeof(header) + sizeof(lua_Integer) + sizeof(lua_Number) + 1] != 0)
        return false;
    std::memcpy(&count, dump.data() + codeAt, 4);
    if (count > (dump.size() - codeAt - 4) / 4)
        return false;
    code = dump.data() + codeAt + 4;
    return true;
}

// The Lua function on top of the stack: its dump and where its code lies in it.
struct LuaCode {
    std::string dump;
    std::uint32_t count = 0;
    const char* code = nullptr;
};

// False for a vararg function or one whose dump this reader does not know.
bool ReadLuaCode(lua_State* L, lua_Debug& info, LuaCode& lua)
{
    lua_pushvalue(L, -1);
    if (lua_getinfo(L, ">u", &info) == 0 || info.isvararg)
        return false;
    try {
        return lua_dump(L, Collect, &lua.dump, 1) == 0 && CodeOf(lua.dump, lua.count, lua.code);
    } catch (...) {
        return false;
    }
}

// Whether instruction i is one a straight function may hold: each runs once, calls
// nothing and raises at worst an error on values without metamethods.
bool RunsStraight(std::uint32_t i)
{
    switch (i & 0x3F) {
        case Move:
        case LoadK:
        case LoadKx:
        case ExtraArg:
        case LoadBool:
        case LoadNil:
        case GetUpval:
        case SetUpval:
        case Add:
        case Sub:
        case Mul:
        case Mod:
        case Pow:
        case Div:
        case IDiv:
        case BAnd:
        case BOr:
        case BXor:
        case Shl:
        case Shr:
        case Unm:
        case BNot:
        case Not:
        case Eq:
        case Lt:
        case Le:
        case Test:
        case TestSet:
        case Return: return true;
        // Forward only: sBx is Bx less its bias.
        case Jmp: return (i >> 14) >= 0x1FFFFu;
        default: return false;
    }
}

// Whether the constants that follow the code at `at` are all numbers, booleans and nils
// (Lua 5.3's dump: their count, then a type byte and the value of each).
bool ConstantsHoldNoString(const std::string& dump, std::size_t at)
{
    std::uint32_t count = 0;
    if (at + 4 > dump.size())
        return false;
    std::memcpy(&count, dump.data() + at, 4);
    at += 4;
    for (std::uint32_t k = 0; k < count; ++k) {
        if (at >= dump.size())
            return false;
        const auto type = static_cast<unsigned char>(dump[at++]);
        std::size_t size = 0;
        switch (type) {
            case LUA_TNIL: break;
            case LUA_TBOOLEAN: size = 1; break;
            case LUA_TNUMBER: size = sizeof(lua_Number); break; // a float
            case LUA_TNUMBER | (1 << 4): size = sizeof(lua_Integer); break; // an integer
            default: return false; // a string, or what this reader does not know
        }
        if (size > dump.size() - at)
            return false;
        at += size;
    }
    return true;
}

} // namespace

bool FunctionRunsStraight(lua_State* L, int firstUnread, int& instructions)
{
    instructions = 0;
    if (firstUnread < 0 || lua_type(L, -1) != LUA_TFUNCTION || lua_iscfunction(L, -1))
        return false;
    lua_Debug info;
    LuaCode lua;
    if (!ReadLuaCode(L, info, lua))
        return false;
    const std::uint32_t count = lua.count;
    const char* code = lua.code;
    const std::string& dump = lua.dump;
    for (std::uint32_t k = 0; k < count; ++k) {
        std::uint32_t i = 0;
        std::memcpy(&i, code + 4 * k, 4);
        if (!RunsStraight(i))
            return false;
        for (int parameter = firstUnread; parameter < info.nparams; ++parameter)
            if (Reads(i, static_cast<unsigned>(parameter)))
                return false;
    }
    if (!ConstantsHoldNoString(dump, static_cast<std::size_t>(code + 4 * count - dump.data())))
        return false;
    instructions = static_cast<int>(count);
    return true;
}

bool FunctionMayReadParameter(lua_State* L, int parameter)
{
    if (parameter < 0 || parameter > 0xFF || lua_type(L, -1) != LUA_TFUNCTION || lua_iscfunction(L, -1))
        return true;
    lua_Debug info;
    LuaCode lua;
    if (!ReadLuaCode(L, info, lua) || info.nparams <= parameter)
        return true;
    for (std::uint32_t k = 0; k < lua.count; ++k) {
        std::uint32_t i = 0;
        std::memcpy(&i, lua.code + 4 * k, 4);
        if ((i & 0x3F) >= OpCount || Reads(i, static_cast<unsigned>(parameter)))
            return true;
    }
    return false;
}

} // namespace qvx::protocol
