-- event: the fields of the event that __ev__ points at.

local function noEvent()
  assert(event.data() == nil and event.dir() == nil and event.number() == nil and event.time() == nil)
  assert(event.level(1) == nil)
  assert(event.isbreak() == false)
  assert(event.iserror() == 0 and math.type(event.iserror()) == "integer")
end

noEvent()
__ev__ = 5            -- anything but a light userdata is no event
noEvent()
__ev__ = {}
noEvent()

set_event{time = 2500000000, type = 1, data = 0x1A5, error = 0, logic = 0x01, valid = 0x03, number = 0xFFFFFFFF}
assert(event.data() == 0x1A5)
assert(event.dir() == 2)
assert(event.number() == 4294967295, "read as unsigned")
assert(event.time() == 2.5)
assert(event.isbreak() == false and event.iserror() == 0)
local levels = {{1, -1}, {2, 1}, {3, 0}, {8, 0}, {9, nil}, {0, nil}, {-1, nil}, {1.9, -1},
                {0/0, nil}, {math.huge, nil}, {-math.huge, nil}, {1e300, nil}, {math.mininteger, nil}}
for _, c in ipairs(levels) do
  assert(event.level(c[1]) == c[2], "level " .. tostring(c[1]))
end
assert(event.level() == nil and event.level("1") == nil)
assert(event.level("x", 2) == 1, "the line is the last argument")

for code = 0, 3 do
  set_event{type = 0, error = code}
  assert(event.iserror() == code)
  assert(event.isbreak() == (code == 3))
end
set_event{type = 2}
assert(event.dir() == 3)

clear_event()
noEvent()
