#pragma once

#include <lua.hpp>

namespace qvx::app {

// The table checksum: crc16 (generic, parameters in a table), crc16_modbus, crc16_df1,
// crc16_ccitt_kermit, crc16_dnp3, crc16_bacnet, crc8_bacnet and lrc. A wrong argument
// gives nil.
void LuaOpenChecksum(lua_State* L);

} // namespace qvx::app
