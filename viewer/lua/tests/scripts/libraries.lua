-- The library set of every script host: what is there, what is gone, text-only loading.

local function tmpname(tag)
  return string.format("%s/qvxlua-%s-%s-%s.lua", TEST_DIR, tag, HOST, tostring(HAS_INFO))
end

local function write(path, text)
  local f = assert(io.open(path, "wb"))
  f:write(text)
  f:close()
end

-- present
for _, name in ipairs({"coroutine", "table", "io", "os", "string", "bit32", "math", "package"}) do
  assert(type(_G[name]) == "table", name .. " missing")
end
assert(type(bpack) == "function" and type(bunpack) == "function")
assert(bit32.band(6, 3) == 2)

-- standard input is empty in every host: a script's read never blocks its window
assert(io.read("l") == nil and io.read(1) == nil and io.read("a") == "", "standard input must be empty")
assert(io.lines()() == nil and io.stdin:read("n") == nil)

-- absent
assert(utf8 == nil, "utf8 must not be opened")
assert(io.popen == nil, "io.popen must be gone")
assert(package.loadlib == nil)
assert(package.cpath == "")
assert(loadstring == nil and package.loaders == nil, "no other way to load a chunk")
assert(#package.searchers == 2, "only the preload and the Lua searchers")

local osnames = {}
for k in pairs(os) do osnames[#osnames + 1] = k end
table.sort(osnames)
assert(table.concat(osnames, ",") == "clock,date,difftime,setlocale,time", table.concat(osnames, ","))
assert(package.loaded.os == os)
assert(type(os.time()) == "number" and type(os.clock()) == "number")

-- debug keeps what scripts need to report errors, nothing that reaches past them
do
  local names = {}
  for k in pairs(debug) do names[#names + 1] = k end
  table.sort(names)
  assert(table.concat(names, ",") == "getinfo,sethook,traceback", table.concat(names, ","))
  assert(package.loaded.debug == debug)
  local info = debug.getinfo(1, "Sl")
  assert(info.currentline > 0 and info.short_src:find("libraries"), info.short_src)
  assert(debug.getinfo(print).what == "C" and debug.getinfo(print, "f").func == print)
  assert(debug.traceback("x"):find("^x\nstack traceback:"))
end

-- debug.sethook cannot remove or replace the budget hook
if type(debug) == "table" and debug.sethook then
  local ok, msg = pcall(debug.sethook)
  assert(not ok and msg:find("budget"), msg)
  ok = pcall(debug.sethook, function() end, "", 0)
  assert(not ok)
end

-- load is our own text-only loader: it keeps no other loader it could hand out
assert(debug.getinfo(load, "u").nups == 0 and debug.getinfo(loadfile, "u").nups == 0)

-- text chunks still load, with a name, a reader function and an environment
assert(load("return 1 + 1")() == 2)
assert(load("return x", "env", "t", {x = 5})() == 5)
assert(load("return x", "env", nil, {x = 6})() == 6)
local parts = {"return ", "7"}
assert(load(function() return table.remove(parts, 1) end)() == 7)

-- binary chunks are refused everywhere
local binary = "\27LuaS\0\25\147\r\n\26\n\4\8\4\8"
for _, mode in ipairs({"b", "bt", "t"}) do
  local f, msg = load(binary, "bin", mode)
  assert(f == nil and msg:find("binary"), tostring(msg))
end
local f, msg = load(binary)
assert(f == nil and msg:find("binary"), msg)

local binfile = tmpname("bin")
write(binfile, binary)
f, msg = loadfile(binfile)
assert(f == nil and msg:find("binary"), msg)
f, msg = loadfile(binfile, "b")
assert(f == nil and msg:find("binary"), msg)
local ok
ok, msg = pcall(dofile, binfile)
assert(not ok and msg:find("binary"), msg)

local textfile = tmpname("text")
write(textfile, "return ...")
assert(loadfile(textfile)("a") == "a")
assert(loadfile(textfile, "bt", {})("b") == "b")
write(textfile, "return 42")
assert(dofile(textfile) == 42)

-- require: text modules load, binary ones are refused
local dir = tmpname("mod"):gsub("%.lua$", "")
local modtext = dir .. "-good.lua"
local modbin = dir .. "-bad.lua"
write(modtext, "return {answer = 42}")
write(modbin, binary)
package.path = dir .. "-?.lua"
assert(require("good").answer == 42)
ok, msg = pcall(require, "bad")
assert(not ok and msg:find("error loading module") and msg:find("binary"), msg)
ok, msg = pcall(require, "missing")
assert(not ok and msg:find("not found"), msg)
package.preload.pre = function() return "preloaded" end
assert(require("pre") == "preloaded")

-- string.dump is the byte dump in every host
assert(string.dump("A") == "41")

-- math.tointeger: floor within 32 bits in the hosts that replace it
if HOST == "editor" then
  assert(math.tointeger(3.9) == nil and math.tointeger(3.0) == 3)
else
  local cases = {{3.9, 3}, {-2.5, -3}, {2^31, nil}, {2^31 - 1, 2147483647}, {-2^31, -2147483648},
                 {-2^31 - 0.5, nil}, {"12", 12}, {" 7.5 ", 7}, {"x", nil}, {{}, nil}, {0/0, nil},
                 {math.huge, nil}}
  for _, c in ipairs(cases) do
    local r = math.tointeger(c[1])
    assert(r == c[2], tostring(c[1]) .. " gave " .. tostring(r))
    assert(r == nil or math.type(r) == "integer")
  end
  assert(math.tointeger() == nil)
end

-- the trigger's standard output carries the record stream
if HOST == "trigger" then
  assert(io.stdout == io.stderr)
  assert(io.output() == io.stderr)
end
