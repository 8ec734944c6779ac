// bunpack and bpack over any format and data: errors are fine, crashes are not.
// Input: format length byte, the format, then the data.

#include "viewer/lua/LuaHost.h"
#include "viewer/lua/fuzz/FuzzLuaLimits.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) {
        return 0;
    }
    // The length byte is capped at the bytes that follow it, so both strings stay inside the
    // input: with size 5 and a first byte of 9, the format takes all 4 bytes and the data is
    // empty.
    const std::size_t formatLength = data[0] < size - 1 ? data[0] : size - 1;
    const std::string format(reinterpret_cast<const char*>(data + 1), formatLength);
    const std::string bytes(reinterpret_cast<const char*>(data + 1 + formatLength), size - 1 - formatLength);

    // Built on the first input and reused for later ones, with the fuzz limits set before the
    // state exists.
    static lua_State* L = [] {
        qvx::app::UseFuzzLuaLimits();
        lua_State* state = qvx::app::LuaNewState();
        qvx::app::LuaOpenEditorHost(state);
        // Index 3 skips pcall's flag and bunpack's first result.
        qvx::app::LuaRunText(state,
                             "function unpack_pack(s, f, init)\n"
                             "  local r = {pcall(bunpack, s, f, init)}\n"
                             "  if r[1] then pcall(bpack, f, table.unpack(r, 3)) end\n"
                             "  pcall(bpack, f, s, 1.5, -1, 0/0, 1e300, s)\n"
                             "end");
        return state;
    }();
    lua_pushlstring(L, bytes.data(), bytes.size());
    lua_pushlstring(L, format.data(), format.size());
    // Start positions run from -2 to 4; a first byte of 9 gives 0.
    lua_pushinteger(L, static_cast<lua_Integer>(data[0] % 7) - 2);
    qvx::app::LuaCallGlobal(L, "unpack_pack", 3, 0);
    lua_settop(L, 0);
    return 0;
}
