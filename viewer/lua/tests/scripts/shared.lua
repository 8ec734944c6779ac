-- shared: one store for every Lua state of the process.

shared.set("n", 5)
assert(shared.get("n") == 5 and math.type(shared.get("n")) == "integer")
shared.set("n", 2.5)
assert(shared.get("n") == 2.5)
shared.set("s", "12")
assert(shared.get("s") == 12.0 and math.type(shared.get("s")) == "float")
shared.set("s", "abc")
assert(shared.get("s") == "abc")
shared.set("b", false)
assert(shared.get("b") == false)
shared.set("b", true)
assert(shared.get("b") == true)

-- nothing stored
shared.set("t", 1)
shared.set("t", nil)
shared.set("t", {})
shared.set("t", print)
shared.set("t")
shared.set("t", 2, 3)
shared.set({}, 4)
assert(shared.get("t") == 1)

-- keys
shared.set(5, "five")
assert(shared.get("5") == "five" and shared.get(5) == "five")
assert(shared.get("x", "5") == "five", "the key is the last argument")
assert(shared.get("missing") == nil and shared.get() == nil and shared.get({}) == nil)
shared.set("a=b\nc", "odd key")
assert(shared.get("a=b\nc") == "odd key")
shared.set("bin\0key", "\0\255")
assert(shared.get("bin\0key") == "\0\255")

-- integers are kept in 32 bits
shared.set("big", 4294967296)
assert(shared.get("big") == 0)
shared.set("neg", -1)
assert(shared.get("neg") == -1)
shared.set("wrap", 0x80000000)
assert(shared.get("wrap") == -2147483648)
shared.set("huge", 1e300)
assert(shared.get("huge") == 1e300)
