#pragma once
// The five script hosts of the library, opened by name for the tests, with no module
// of their own (the hosts' own modules come with their programs).

#include "viewer/lua/RecordValueSource.h"

#include <lua.hpp>

#include <string>
#include <vector>

namespace qvx::luatest {

// editor, dataview, engine, renderer, trigger
const std::vector<std::string>& TestHostNames();

// Opens the host on a fresh state (the trigger reads the header source); LUA_OK, or an
// error status with the message on the stack.
int OpenTestHost(lua_State* L, const std::string& host, const qvx::app::RecordValueSource& header);

} // namespace qvx::luatest
