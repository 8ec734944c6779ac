-- config.setmaxop: the process-wide instruction limit.

local before = 1000000  -- the runner's limit
local bad = {9999, 1000001, -1, 0, 10000.5, "x", {}, 0/0, math.huge, 2^53}
for _, n in ipairs(bad) do
  local ok, msg = pcall(function() config.setmaxop(n) end)
  assert(not ok, tostring(n))
  assert(msg:find("Parameter out of range (10000...1000000)", 1, true), msg)
  assert(msg:find("^%[C%]:") == nil and msg:find(":%d+: Parameter"), "position of the caller: " .. msg)
end
local ok, msg = pcall(config.setmaxop)
assert(not ok and msg:find("out of range", 1, true))

assert(select("#", config.setmaxop(10000)) == 0)
assert(select("#", config.setmaxop("20000")) == 0)
assert(select("#", config.setmaxop(30000.0)) == 0)
config.setmaxop(before)
