#include "viewer/lua/LuaPrintLine.h"

#include <cstring>

namespace qvx::app {

void PushPrintLine(lua_State* L, PrintZeroBytes zeros)
{
    const int n = lua_gettop(L);
    luaL_Buffer line;
    luaL_buffinit(L, &line);
    for (int i = 1; i <= n; ++i) {
        if (i > 1)
            luaL_addchar(&line, '\t');
        switch (lua_type(L, i)) {
            case LUA_TBOOLEAN: luaL_addstring(&line, lua_toboolean(L, i) ? "true" : "false"); break;
            case LUA_TSTRING:
            case LUA_TNUMBER: {
                // A number becomes its text in its own slot, below the buffer, which
                // keeps the text alive while the buffer grows.
                std::size_t length = 0;
                const char* text = lua_tolstring(L, i, &length);
                luaL_addlstring(&line, text, zeros == PrintZeroBytes::EndText ? strnlen(text, length) : length);
                break;
            }
            default: break;
        }
    }
    luaL_pushresult(&line);
}

} // namespace qvx::app
