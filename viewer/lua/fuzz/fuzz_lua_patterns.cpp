// Our pattern functions (string.find, match, gmatch, gsub) and string.rep against the
// stock ones of the Lua library on short random subjects and patterns: the same results
// and the same errors, or ours stops at the budget (then the stock one is not run, as
// it might not end). A difference aborts.
//
// Input: byte 0 the function and its options, byte 1 the pattern length, byte 2 the
// replacement length, then the pattern, the replacement and the subject.

#include "viewer/lua/LuaHost.h"
#include "viewer/lua/LuaLibraryParts.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using namespace qvx::app;

// Runs one call with the chosen set of functions installed in the string table, so
// both report errors under the same names; the result is a text with every value and
// its type.
const char* const Driver = R"(
local stock = {find = string.find, match = string.match, gmatch = string.gmatch, gsub = string.gsub, rep = string.rep}
local function describe(ok, ...)
  local out = {ok and "ok" or "error"}
  for i = 1, select('#', ...) do
    local v = select(i, ...)
    local t = math.type(v) or type(v)
    if t == "float" then v = string.format("%a", v) end
    out[#out + 1] = t .. ":" .. tostring(v)
  end
  return table.concat(out, "|")
end
local replacements = {
  [0] = function(r) return r end,
  function(r) return {a = "<A>", b = false, ["1"] = 7, [1] = "one", x = 2.5} end,
  function(r) return function(c, ...) if c == "b" then return nil elseif c == "c" then return false end return "[" .. tostring(c) .. select('#', ...) .. "]" end end,
  function(r) return #r end,
}
function call(set, fn, s, p, r, option, init)
  for k, f in pairs(set == "ours" and ours or stock) do string[k] = f end
  local ok, result = pcall(function()
    if fn == 0 then
      return describe(pcall(string.find, s, p, init, option % 2 == 1))
    elseif fn == 1 then
      return describe(pcall(string.match, s, p, init))
    elseif fn == 2 then
      return describe(pcall(function()
        local out, n = {}, 0
        for a, b, c in string.gmatch(s, p) do
          n = n + 1
          out[#out + 1] = tostring(a) .. "," .. tostring(b) .. "," .. tostring(c)
          if n == 40 then break end
        end
        return table.concat(out, ";")
      end))
    elseif fn == 3 then
      local max = option >= 2 and option - 2 or nil
      return describe(pcall(string.gsub, s, p, replacements[option % 4](r), max))
    else
      return describe(pcall(string.rep, s, option, r))
    end
  end)
  for k, f in pairs(stock) do string[k] = f end
  return ok and result or ("driver failed: " .. tostring(result))
end
)";

lua_State* MakeState()
{
    LuaSetMaxOps(MaxSetMaxOps);
    lua_State* L = LuaNewState();
    luaL_openlibs(L); // the stock library to compare with
    lua_newtable(L);
    LuaReplaceStringFunctions(L);
    lua_setglobal(L, "ours");
    if (LuaRunText(L, Driver) != LUA_OK) {
        std::fprintf(stderr, "%s\n", LuaErrorText(L).c_str());
        std::abort();
    }
    LuaInstallBudget(L);
    return L;
}

std::string Call(lua_State* L, const char* set, int fn, const std::string& s, const std::string& p,
                 const std::string& r, int option, int init)
{
    lua_pushstring(L, set);
    lua_pushinteger(L, fn);
    lua_pushlstring(L, s.data(), s.size());
    lua_pushlstring(L, p.data(), p.size());
    lua_pushlstring(L, r.data(), r.size());
    lua_pushinteger(L, option);
    lua_pushinteger(L, init);
    const int status = LuaCallGlobal(L, "call", 7, 1);
    std::string result = LuaErrorText(L);
    lua_settop(L, 0);
    return status == LUA_OK ? result : "call failed: " + result;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 3) {
        return 0;
    }
    static lua_State* L = MakeState();
    const int fn = data[0] % 5;
    const int option = data[0] / 5 % 8;
    const int init = static_cast<int>(data[0] / 40) - 2; // -2 ... 4
    const auto text = [&](std::size_t from, std::size_t length) {
        from = from < size ? from : size;
        length = length < size - from ? length : size - from;
        return std::string(reinterpret_cast<const char*>(data + from), length);
    };
    const std::string p = text(3, data[1] % 33);
    const std::string r = text(3 + p.size(), data[2] % 9);
    const std::string s = text(3 + p.size() + r.size(), 64);

    const std::string ours = Call(L, "ours", fn, s, p, r, option, init);
    if (ours.find(BudgetErrorText) != std::string::npos) {
        return 0; // ours stopped it; the stock matcher might run for ever
    }
    const std::string stock = Call(L, "stock", fn, s, p, r, option, init);
    if (ours != stock) {
        std::fprintf(stderr, "function %d option %d init %d\nours:  %s\nstock: %s\n", fn, option, init, ours.c_str(),
                     stock.c_str());
        std::abort();
    }
    return 0;
}
