-- string.dump replacement and base16.

local dumps = {
  {{"\0\65\255"}, "00 41 FF"},
  {{"\0\65\255", 10, ","}, "000,065,255"},
  {{"\0\65\255", 8}, "00 41 FF"},
  {{"\0\65\255", 10.7}, "000 065 255"},
  {{"\0\65\255", 0/0}, "00 41 FF"},
  {{"\0\65\255", math.huge}, "00 41 FF"},
  {{"\0\65\255", -1e300}, "00 41 FF"},
  {{"\0\65\255", 16, 0}, "00041" .. "0FF"},
  {{"\0\65\255", 16, {}}, "00 41 FF"},
  {{"", 10}, ""},
  {{12}, "31 32"},
  {{"ab", 10, ""}, "097098"},
}
for i, c in ipairs(dumps) do
  local r = string.dump(table.unpack(c[1]))
  assert(r == c[2], i .. ": " .. r)
end
local ok, msg = pcall(string.dump, {})
assert(not ok and msg:find("string expected"), msg)
ok = pcall(string.dump)
assert(not ok)

assert(base16.encode("abc") == "616263")
assert(base16.encode("\0\255\16") == "00FF10")
assert(base16.encode("") == "")
assert(base16.encode(15) == "3135")
local decodes = {
  {"4a4B", "\74\75"}, {"4A4", "\74"}, {"4A-4B", "\74"}, {"", ""}, {"zz", ""}, {"0", ""},
  {"00ff", "\0\255"},
}
for _, c in ipairs(decodes) do
  assert(base16.decode(c[1]) == c[2], c[1])
end
assert(base16.decode(base16.encode("\1\2\3\254")) == "\1\2\3\254")
-- no usable argument: the last argument comes back, nil without any
local t = {}
assert(base16.encode(t) == t and base16.decode(t) == t)
assert(base16.encode(nil, 5) == 5)
assert(base16.encode() == nil and base16.decode() == nil)
