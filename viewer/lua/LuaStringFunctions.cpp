// string.find, match, gmatch, gsub and rep of the script hosts: the stock functions'
// behaviour, on our counted matcher (PatternMatcher). The stock matcher runs inside C,
// where the count hook never fires, so a backtracking pattern could hang the host; here
// each call gets a linear allowance of matcher steps, and steps beyond it are paid for
// one by one from the instruction budget.
#include "viewer/lua/LuaBudget.h"
#include "viewer/lua/LuaLibraryParts.h"
#include "viewer/lua/PatternMatcher.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstring>
#include <new>

namespace qvx::app {

namespace {

// Free matcher steps of one call: per subject byte (ordinary patterns over ordinary text
// take two to seven), and a floor for short subjects.
constexpr std::uint64_t StepsPerByte = 8;
constexpr std::uint64_t StepsAtLeast = 4096;
// Steps beyond the allowance are paid for in batches of this size.
constexpr std::uint64_t ChargeBatch = 1024;

// Pays for the steps of one matcher beyond its allowance.
struct StepAccount {
    lua_State* L;
    std::uint64_t allowance;
    std::uint64_t charged;
};

std::uint64_t Settle(StepAccount& account, std::uint64_t steps)
{
    if (steps > account.allowance) {
        const std::uint64_t owed = steps - account.allowance - account.charged;
        if (owed > 0) {
            if (!LuaChargeBudget(account.L, static_cast<long long>(owed))) {
                throw PatternStepsRefused{};
            }
            account.charged += owed;
        }
        return steps + ChargeBatch;
    }
    return account.allowance + 1;
}

std::uint64_t CheckSteps(void* context, std::uint64_t steps)
{
    return Settle(*static_cast<StepAccount*>(context), steps);
}

void StartAccount(PatternMatcher& matcher, StepAccount& account, lua_State* L, std::size_t subjectLength)
{
    account = StepAccount{L, StepsPerByte * (subjectLength + 1) + StepsAtLeast, 0};
    matcher.SetStepCheck(CheckSteps, &account, account.allowance + 1);
}

enum class Failure { None, Pattern, Budget };

// What went wrong in the matcher, kept in plain data until it is raised as a Lua error
// (outside any C++ try block).
struct Outcome {
    Failure failure = Failure::None;
    char message[64] = {};
};

std::ptrdiff_t TryMatch(PatternMatcher& matcher, std::size_t at, std::size_t from, Outcome& outcome)
{
    try {
        return matcher.MatchAt(at, from);
    } catch (const PatternError& error) {
        outcome.failure = Failure::Pattern;
        std::snprintf(outcome.message, sizeof(outcome.message), "%s", error.Message());
    } catch (const PatternStepsRefused&) {
        outcome.failure = Failure::Budget;
    }
    return -1;
}

bool TrySettle(StepAccount& account, const PatternMatcher& matcher, Outcome& outcome)
{
    try {
        Settle(account, matcher.Steps());
        return true;
    } catch (const PatternStepsRefused&) {
        outcome.failure = Failure::Budget;
        return false;
    }
}

int Raise(lua_State* L, const Outcome& outcome)
{
    if (outcome.failure == Failure::Budget) {
        return LuaRaiseBudgetError(L);
    }
    return luaL_error(L, "%s", outcome.message);
}

// Settles the steps so far before Lua code runs or the call returns.
void SettleOrRaise(lua_State* L, StepAccount& account, const PatternMatcher& matcher)
{
    Outcome outcome;
    if (!TrySettle(account, matcher, outcome)) {
        Raise(L, outcome);
    }
}

void PushCapture(lua_State* L, const PatternMatcher& matcher, int i, const char* s, const char* e)
{
    if (i >= matcher.CaptureCount()) {
        if (i != 0) {
            luaL_error(L, "invalid capture index %%%d", i + 1);
        }
        lua_pushlstring(L, s, static_cast<size_t>(e - s)); // the whole match
        return;
    }
    const PatternMatcher::Capture& capture = matcher.CaptureAt(i);
    if (capture.length == PatternMatcher::Unfinished) {
        luaL_error(L, "unfinished capture");
    }
    if (capture.length == PatternMatcher::Position) {
        lua_pushinteger(L, static_cast<lua_Integer>(capture.start - matcher.Subject()) + 1);
    } else {
        lua_pushlstring(L, capture.start, static_cast<size_t>(capture.length));
    }
}

// The captures, or the whole match from s to e when there are none and s is given.
int PushCaptures(lua_State* L, const PatternMatcher& matcher, const char* s, const char* e)
{
    const int n = matcher.CaptureCount() == 0 && s != nullptr ? 1 : matcher.CaptureCount();
    luaL_checkstack(L, n, "too many captures");
    for (int i = 0; i < n; i++) {
        PushCapture(L, matcher, i, s, e);
    }
    return n;
}

bool HasSpecials(const char* p, size_t length)
{
    static const char specials[] = "^$*+?.([%-";
    for (size_t i = 0; i < length; i++) {
        if (std::memchr(specials, p[i], sizeof(specials) - 1) != nullptr) {
            return true;
        }
    }
    return false;
}

lua_Integer RelativePosition(lua_Integer position, size_t length)
{
    if (position >= 0) {
        return position;
    }
    if (0u - static_cast<size_t>(position) > length) {
        return 0;
    }
    return static_cast<lua_Integer>(length) + position + 1;
}

int FindOrMatch(lua_State* L, bool find)
{
    size_t ls = 0;
    size_t lp = 0;
    const char* s = luaL_checklstring(L, 1, &ls);
    const char* p = luaL_checklstring(L, 2, &lp);
    lua_Integer init = RelativePosition(luaL_optinteger(L, 3, 1), ls);
    if (init < 1) {
        init = 1;
    } else if (init > static_cast<lua_Integer>(ls) + 1) { // starts after the end
        lua_pushnil(L);
        return 1;
    }
    const size_t start = static_cast<size_t>(init - 1);
    if (find && (lua_toboolean(L, 4) || !HasSpecials(p, lp))) {
        // A plain search (memmem runs in linear time).
        const void* found = lp == 0 ? s + start : memmem(s + start, ls - start, p, lp);
        if (found == nullptr) {
            lua_pushnil(L);
            return 1;
        }
        const lua_Integer at = static_cast<const char*>(found) - s;
        lua_pushinteger(L, at + 1);
        lua_pushinteger(L, at + static_cast<lua_Integer>(lp));
        return 2;
    }
    const bool anchor = lp > 0 && p[0] == '^';
    PatternMatcher matcher(s, ls, p, lp);
    StepAccount account{};
    StartAccount(matcher, account, L, ls - start);
    Outcome outcome;
    for (size_t at = start; at <= ls; at++) {
        const std::ptrdiff_t end = TryMatch(matcher, at, anchor ? 1 : 0, outcome);
        if (outcome.failure != Failure::None) {
            return Raise(L, outcome);
        }
        if (end >= 0) {
            SettleOrRaise(L, account, matcher);
            if (find) {
                lua_pushinteger(L, static_cast<lua_Integer>(at) + 1);
                lua_pushinteger(L, end);
                return PushCaptures(L, matcher, nullptr, nullptr) + 2;
            }
            return PushCaptures(L, matcher, s + at, s + end);
        }
        if (anchor) {
            break;
        }
    }
    SettleOrRaise(L, account, matcher);
    lua_pushnil(L);
    return 1;
}

int Find(lua_State* L)
{
    return FindOrMatch(L, true);
}

int Match(lua_State* L)
{
    return FindOrMatch(L, false);
}

// The iterator of gmatch: upvalues subject, pattern and this state, which keeps one
// matcher (and so one allowance) for the whole iteration.
struct GmatchState {
    PatternMatcher matcher;
    StepAccount account;
    size_t next; // where the next search starts
    std::ptrdiff_t lastMatch; // end of the last match, -1 before the first
};

int GmatchStep(lua_State* L)
{
    auto* state = static_cast<GmatchState*>(lua_touserdata(L, lua_upvalueindex(3)));
    state->account.L = L; // the iterator may run in another coroutine each time
    const size_t length = state->matcher.SubjectLength();
    Outcome outcome;
    for (size_t at = state->next; at <= length; at++) {
        const std::ptrdiff_t end = TryMatch(state->matcher, at, 0, outcome);
        if (outcome.failure != Failure::None) {
            return Raise(L, outcome);
        }
        if (end >= 0 && end != state->lastMatch) {
            state->next = static_cast<size_t>(end);
            state->lastMatch = end;
            SettleOrRaise(L, state->account, state->matcher);
            const char* s = state->matcher.Subject();
            return PushCaptures(L, state->matcher, s + at, s + end);
        }
    }
    SettleOrRaise(L, state->account, state->matcher);
    return 0;
}

int Gmatch(lua_State* L)
{
    size_t ls = 0;
    size_t lp = 0;
    const char* s = luaL_checklstring(L, 1, &ls);
    const char* p = luaL_checklstring(L, 2, &lp);
    lua_settop(L, 2); // the closure keeps both strings alive
    void* memory = lua_newuserdata(L, sizeof(GmatchState));
    auto* state = new (memory) GmatchState{PatternMatcher(s, ls, p, lp), StepAccount{}, 0, -1};
    StartAccount(state->matcher, state->account, L, ls);
    lua_pushcclosure(L, GmatchStep, 3);
    return 1;
}

void AddReplacementText(lua_State* L, luaL_Buffer* b, const PatternMatcher& matcher, const char* s, const char* e)
{
    size_t length = 0;
    const char* text = lua_tolstring(L, 3, &length);
    for (size_t i = 0; i < length; i++) {
        if (text[i] != '%') {
            luaL_addchar(b, text[i]);
            continue;
        }
        ++i;
        const char c = i < length ? text[i] : '\0';
        if (!std::isdigit(static_cast<unsigned char>(c))) {
            if (c != '%') {
                luaL_error(L, "invalid use of '%c' in replacement string", '%');
            }
            luaL_addchar(b, c);
        } else if (c == '0') {
            luaL_addlstring(b, s, static_cast<size_t>(e - s));
        } else {
            PushCapture(L, matcher, c - '1', s, e);
            luaL_tolstring(L, -1, nullptr); // a position capture is a number
            lua_remove(L, -2);
            luaL_addvalue(b);
        }
    }
}

void AddReplacement(lua_State* L, luaL_Buffer* b, const PatternMatcher& matcher, const char* s, const char* e,
                    int replacementType)
{
    switch (replacementType) {
        case LUA_TFUNCTION: {
            lua_pushvalue(L, 3);
            const int n = PushCaptures(L, matcher, s, e);
            lua_call(L, n, 1);
            break;
        }
        case LUA_TTABLE:
            PushCapture(L, matcher, 0, s, e);
            lua_gettable(L, 3);
            break;
        default: AddReplacementText(L, b, matcher, s, e); return;
    }
    if (!lua_toboolean(L, -1)) { // nil or false: keep the original text
        lua_pop(L, 1);
        lua_pushlstring(L, s, static_cast<size_t>(e - s));
    } else if (!lua_isstring(L, -1)) {
        luaL_error(L, "invalid replacement value (a %s)", luaL_typename(L, -1));
    }
    luaL_addvalue(b);
}

int Gsub(lua_State* L)
{
    size_t srcLength = 0;
    size_t lp = 0;
    const char* src = luaL_checklstring(L, 1, &srcLength);
    const char* p = luaL_checklstring(L, 2, &lp);
    const int replacementType = lua_type(L, 3);
    const lua_Integer maxReplacements = luaL_optinteger(L, 4, static_cast<lua_Integer>(srcLength) + 1);
    luaL_argcheck(L,
                  replacementType == LUA_TNUMBER || replacementType == LUA_TSTRING ||
                      replacementType == LUA_TFUNCTION || replacementType == LUA_TTABLE,
                  3, "string/function/table expected");
    const bool anchor = lp > 0 && p[0] == '^';
    luaL_Buffer b;
    luaL_buffinit(L, &b);
    PatternMatcher matcher(src, srcLength, p, lp);
    StepAccount account{};
    StartAccount(matcher, account, L, srcLength);
    Outcome outcome;
    size_t at = 0;
    std::ptrdiff_t lastMatch = -1;
    lua_Integer n = 0;
    while (n < maxReplacements) {
        const std::ptrdiff_t end = TryMatch(matcher, at, anchor ? 1 : 0, outcome);
        if (outcome.failure != Failure::None) {
            return Raise(L, outcome);
        }
        if (end >= 0 && end != lastMatch) {
            n++;
            SettleOrRaise(L, account, matcher); // before a replacement function runs
            AddReplacement(L, &b, matcher, src + at, src + end, replacementType);
            at = static_cast<size_t>(end);
            lastMatch = end;
        } else if (at < srcLength) { // no match here: keep one byte
            luaL_addchar(&b, src[at++]);
        } else {
            break;
        }
        if (anchor) {
            break;
        }
    }
    SettleOrRaise(L, account, matcher);
    luaL_addlstring(&b, src + at, srcLength - at);
    luaL_pushresult(&b);
    lua_pushinteger(L, n);
    return 2;
}

// string.rep; repetitions of nothing are nothing at once, whatever their number.
int Rep(lua_State* L)
{
    size_t l = 0;
    size_t lsep = 0;
    const char* s = luaL_checklstring(L, 1, &l);
    const lua_Integer n = luaL_checkinteger(L, 2);
    const char* sep = luaL_optlstring(L, 3, "", &lsep);
    if (n <= 0 || l + lsep == 0) {
        lua_pushliteral(L, "");
        return 1;
    }
    constexpr size_t MaxSize = INT_MAX;
    if (l + lsep < l || l + lsep > MaxSize / static_cast<size_t>(n)) {
        return luaL_error(L, "resulting string too large");
    }
    const size_t total = static_cast<size_t>(n) * l + static_cast<size_t>(n - 1) * lsep;
    luaL_Buffer b;
    char* out = luaL_buffinitsize(L, &b, total);
    // The result repeats text and separator with a period of l + lsep: write the first
    // period, then double what is written (always whole periods) until it is full.
    std::memcpy(out, s, l);
    size_t filled = l;
    if (filled < total) {
        std::memcpy(out + filled, sep, lsep);
        filled += lsep;
    }
    while (filled < total) {
        const size_t chunk = filled < total - filled ? filled : total - filled;
        std::memcpy(out + filled, out, chunk);
        filled += chunk;
    }
    luaL_pushresultsize(&b, total);
    return 1;
}

} // namespace

void LuaReplaceStringFunctions(lua_State* L)
{
    static const luaL_Reg functions[] = {
        {"find", Find}, {"gmatch", Gmatch}, {"gsub", Gsub}, {"match", Match}, {"rep", Rep}, {nullptr, nullptr},
    };
    luaL_setfuncs(L, functions, 0);
}

} // namespace qvx::app
