-- Catalogue check values for "123456789" and the edge cases of the generic CRC.

local check = "123456789"
local cases = {
  {"crc16_modbus", 0x4B37}, {"crc16_df1", 0xBB3D}, {"crc16_ccitt_kermit", 0x2189},
  {"crc16_dnp3", 0xEA82}, {"crc16_bacnet", 0x6F91}, {"crc8_bacnet", 0x76}, {"lrc", 0x23},
}
for _, c in ipairs(cases) do
  local r = checksum[c[1]](check)
  assert(r == c[2], string.format("%s gave %04X", c[1], r))
  assert(math.type(r) == "integer")
  assert(checksum[c[1]]({}) == nil and checksum[c[1]]() == nil, c[1] .. " with a wrong argument")
end
assert(checksum.crc16_modbus(123456789) == 0x4B37, "a number counts as its text")

-- empty data
assert(checksum.lrc("") == 0)
assert(checksum.crc16_modbus("") == 0xFFFF)
assert(checksum.crc16_dnp3("") == 0xFFFF)
assert(checksum.crc16_df1("") == 0)
assert(checksum.crc8_bacnet("") == 0xFF)

-- generic
assert(checksum.crc16({data = check}) == 0xA435, "default polynomial 0xFFFF")
local modbus = {data = check, poly = 0x8005, xorIn = 0xFFFF, reflectIn = true, reflectOut = true}
assert(checksum.crc16(modbus) == checksum.crc16_modbus(check))
assert(checksum.crc16({data = check, poly = 0x1021, xorIn = 0xFFFF}) == 0x29B1, "CCITT-FALSE")
assert(checksum.crc16({data = check, poly = 0x1021, xorIn = 0, xorOut = 0}) == 0x31C3, "XMODEM")
assert(checksum.crc16({data = check, poly = 4129.0}) == 0xA435, "a float poly is ignored")
assert(checksum.crc16({data = check, poly = "4129"}) == 0xA435, "a text poly is ignored")
assert(checksum.crc16({data = check, poly = 0x1021 + 0x10000}) == 0x31C3, "cut to 16 bits")
assert(checksum.crc16({data = check, poly = 0x8005, xorIn = 0xFFFF, reflectIn = 1, reflectOut = "x"})
       == checksum.crc16({data = check, poly = 0x8005, xorIn = 0xFFFF}), "non-boolean flags ignored")
assert(checksum.crc16({poly = 0x1021}) == nil)
assert(checksum.crc16({data = {}}) == nil)
assert(checksum.crc16(check) == nil)
assert(checksum.crc16() == nil)
assert(checksum.crc16({data = ""}) == 0)
-- a table whose fields come from a metatable
assert(checksum.crc16(setmetatable({}, {__index = {data = check}})) == 0xA435)
