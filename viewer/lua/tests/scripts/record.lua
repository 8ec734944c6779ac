-- transmission and record over the host's source: the trigger reads its stream header
-- (bit rate 19200, 8 data bits, parity 2, analyzer 2, bus wiring 5, start time with
-- bit 31 set), the viewers the attached LogInfo (the same line values, start time
-- 1700000000, signal names) or nothing.

local fromHeader = HOST == "trigger"
local attached = fromHeader or HAS_INFO

local names = {"baudrate", "bitrate", "databits", "parity"}
for _, name in ipairs(names) do
  assert(type(transmission[name]) == "function", name)
end
for _, name in ipairs({"analyzer", "buswiring", "signalnames", "starttime"}) do
  assert(type(record[name]) == "function", name)
end

if not attached then
  for _, name in ipairs(names) do
    assert(transmission[name]() == nil, name)
  end
  assert(transmission.bitpause(10) == nil and transmission.bytepause(10) == nil)
  assert(record.analyzer() == nil and record.buswiring() == nil and record.starttime() == nil)
  assert(select("#", record.signalnames()) == 1 and record.signalnames() == nil)
  return
end

assert(transmission.baudrate() == 19200 and transmission.bitrate() == 19200)
assert(math.type(transmission.baudrate()) == "integer")
assert(transmission.databits() == 8 and transmission.parity() == 2)
assert(math.abs(transmission.bitpause(19200) - 1.0) < 1e-12)
assert(math.type(transmission.bitpause(1)) == "float")
assert(math.abs(transmission.bytepause(1) - 11 / 19200) < 1e-12, "8 data + parity + start + stop")
assert(math.abs(transmission.bytepause("2") - 22 / 19200) < 1e-12, "a numeric text counts")
assert(transmission.bitpause("x") == nil and transmission.bitpause() == nil and transmission.bytepause({}) == nil)
assert(record.analyzer() == 2 and record.buswiring() == 5)

if fromHeader then
  assert(record.starttime() == 2147483649, "the start time is unsigned: " .. record.starttime())
  assert(record.signalnames() == nil, "a header has no signal names")
else
  assert(record.starttime() == 1700000000)
  local n = {record.signalnames()}
  assert(#n == 8 and n[1] == "TxD" and n[2] == "RxD" and n[8] == "RI", table.concat(n, ","))
end

-- a function cannot be fooled into another source
if debug and debug.setupvalue then
  local f = transmission.baudrate
  debug.setupvalue(f, 1, 12345)
  assert(f() == nil)
  debug.setupvalue(f, 1, io.stdout)
  assert(f() == nil)
end
