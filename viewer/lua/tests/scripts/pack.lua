-- bpack and bunpack.

local function bytes(...) return string.char(...) end

local packs = {
  {{"H", 258}, bytes(2, 1)},
  {{">H", 258}, bytes(1, 2)},
  {{"<H", 258}, bytes(2, 1)},
  {{"=H", 258}, bytes(2, 1)},
  {{"p", "ab"}, bytes(2) .. "ab"},
  {{"z", "ab"}, "ab\0"},
  {{"P", "ab"}, bytes(2, 0) .. "ab"},
  {{">P", "ab"}, bytes(0, 2) .. "ab"},
  {{"a", "ab"}, bytes(2, 0, 0, 0) .. "ab"},
  {{"A", "ab"}, "ab"},
  {{"A2", "a", "b"}, "ab"},
  {{"b3", 1, 2, 3}, bytes(1, 2, 3)},
  {{"b, b b", 1, 2, 3}, bytes(1, 2, 3)},
  {{"c", -1}, bytes(255)},
  {{"b", 256 + 7}, bytes(7)},
  {{"i", -2}, bytes(254, 255, 255, 255)},
  {{">I", 0x01020304}, bytes(1, 2, 3, 4)},
  {{"L", 2.9}, bytes(2, 0, 0, 0)},
  {{"l", -2.9}, bytes(254, 255, 255, 255)},
  {{"h", "5"}, bytes(5, 0)},
  {{"I", 2^40 + 1}, bytes(1, 0, 0, 0)},
  {{"f", 1.5}, bytes(0, 0, 0xC0, 0x3F)},
  {{">d", 1.0}, bytes(0x3F, 0xF0, 0, 0, 0, 0, 0, 0)},
  {{"n", 0.0}, bytes(0, 0, 0, 0, 0, 0, 0, 0)},
  {{"<5>b", 1}, bytes(1)},
  {{"", 1}, ""},
}
for i, c in ipairs(packs) do
  local r = bpack(table.unpack(c[1]))
  assert(r == c[2], i .. ": " .. string.dump(r))
end

-- NaN, infinities and huge values never crash an integer field
for _, v in ipairs({0/0, math.huge, -math.huge, 1e300, -1e300, 2^63, -2^63, 2^64}) do
  assert(#bpack("i", v) == 4 and #bpack("b", v) == 1 and #bpack("f", v) == 4)
end
assert(bpack("i", 0/0) == bytes(0, 0, 0, 0))
assert(bpack("f", 1e300) == bytes(0, 0, 0x80, 0x7F), "beyond the float range: infinity")
assert(bpack("I", 2^64 - 2^11) == bytes(0, 0xF8, 0xFF, 0xFF))
assert(bpack("b", math.mininteger) == bytes(0))

-- errors
local function fails(pattern, ...)
  local ok, msg = pcall(...)
  assert(not ok, "expected an error")
  assert(msg:find(pattern, 1, true), msg)
end
fails("bad code `x'", bpack, "x", 1)
fails("bad code `?'", bpack, "\1", 1)
fails("bad code `x'", bunpack, "ab", "x")
fails("number expected", bpack, "b", {})
fails("number expected", bpack, "b")
fails("string expected", bpack, "z")
fails("too long", bpack, "p", string.rep("x", 256))
fails("too long", bpack, "P", string.rep("x", 65536))
assert(#bpack("p", string.rep("x", 255)) == 256)
assert(#bpack("P", string.rep("x", 65535)) == 65537)
fails("string expected", bunpack, {}, "b")
fails("string expected", bunpack, "ab")
-- a huge count only takes the arguments there are
fails("number expected", bpack, "b99999999999999999999", 1)
assert(bpack("<999999999999") == "", "order counts have no effect")

-- unpack
local function same(got, want, what)
  assert(#got == #want, what .. ": " .. #got .. " values")
  for i = 1, #want do
    assert(got[i] == want[i], what .. ": value " .. i .. " is " .. tostring(got[i]))
  end
end
local unpacks = {
  {{bytes(255, 255), "h"}, {3, -1}},
  {{bytes(255, 255), "H"}, {3, 65535}},
  {{"abc", "A2"}, {3, "ab"}},
  {{"abc", "A5"}, {1}},
  {{"abc", "A"}, {2, "a"}},
  {{"abc", "A0"}, {1, ""}},
  {{bytes(1), "bb"}, {2, 1}},
  {{"ab", "b", 3}, {3}},
  {{"ab", "b", 2.9}, {3, 98}},
  {{"ab", "b", 0}, {2, 97}},
  {{"ab", "b", -5}, {2, 97}},
  {{"ab", "b", 0/0}, {2, 97}},
  {{"ab", "b", -math.huge}, {2, 97}},
  {{"ab", "b", 10}, {10}},
  {{"ab\0cd\0", "zz"}, {7, "ab", "cd"}},
  {{"ab", "z"}, {3, "ab"}},
  {{"", "z"}, {1}},
  {{bytes(2) .. "abc", "p"}, {4, "ab"}},
  {{bytes(5) .. "abc", "p"}, {1}},
  {{bytes(0, 2) .. "ab", ">P"}, {5, "ab"}},
  {{bytes(255, 255, 255, 255) .. "ab", "a"}, {1}},
  {{bytes(1, 2, 3, 4), ">I"}, {5, 0x01020304}},
  {{bytes(1, 2, 3, 4), "<i"}, {5, 0x04030201}},
  {{bytes(254, 255, 255, 255), "l"}, {5, -2}},
  {{bytes(0, 0, 0xC0, 0x3F), "f"}, {5, 1.5}},
  {{bpack(">d", 0.25), ">d"}, {9, 0.25}},
  {{bpack("n", -3.5), "n"}, {9, -3.5}},
  {{bytes(1, 2, 3), "b2 b"}, {4, 1, 2, 3}},
  {{bytes(1, 2, 3), "b9"}, {4, 1, 2, 3}},
  {{bytes(1, 2, 3), "b999999999999999999999"}, {4, 1, 2, 3}},
  {{bytes(7), "c"}, {2, 7}},
  {{bytes(200), "c"}, {2, -56}},
}
for i, c in ipairs(unpacks) do
  same({bunpack(table.unpack(c[1]))}, c[2], "unpack " .. i)
end
-- every number comes back as a float, the position too
local pos, v = bunpack("A", "b")
assert(math.type(pos) == "float" and math.type(v) == "float" and v == 65.0)

-- round trips
local s = bpack(">hHiIlLfdnb", -2, 65000, -70000, 4000000000, -5, 6, 0.5, 1e100, -2.25, 200)
same({bunpack(s, ">hHiIlLfdnb")}, {#s + 1, -2, 65000, -70000, 4000000000, -5, 6, 0.5, 1e100, -2.25, 200}, "trip")
local t = bpack("zpPaA", "zero", "one", "two", "three", "four")
same({bunpack(t, "zpPaA4")}, {#t + 1, "zero", "one", "two", "three", "four"}, "strings")

-- many values: the stack grows as needed, or a clear error
local big = string.rep("\1", 100000)
local n = select("#", bunpack(big, "b100000"))
assert(n == 100001, n)
local ok, msg = pcall(bunpack, string.rep("\1", 2000000), "b2000000")
assert(not ok and msg:find("too many results"), msg)
