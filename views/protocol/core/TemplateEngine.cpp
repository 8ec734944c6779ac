#include "views/protocol/core/TemplateEngine.h"

#include "viewer/lua/LuaHost.h"
#include "views/protocol/core/LineStates.h"
#include "views/protocol/core/LuaProtocolModules.h"
#include "views/protocol/core/ParameterUse.h"
#include "views/protocol/core/TemplateBox.h"

#include <algorithm>
#include <cmath>

namespace qvx::protocol {

using qvx::common::LogEvent;

// The arguments of one split call, read by the body that runs inside the protected call.
struct SplitCall {
    TemplateEngine* engine;
    std::int64_t value;
    double dt;
    bool dirchange;
    const std::string* bytes;
    const std::string* filter;
};

namespace {

} // namespace

// How many of the five arguments the function on top of the stack can see (all of
// them for a vararg or a C function), and whether it reads bytes; remembered per
// function, since a template may replace its split.
int SplitArguments(lua_State* L, TemplateEngine& engine, bool& readsBytes)
{
    const void* function = lua_topointer(L, -1);
    if (function != engine.splitFunction_) {
        int arguments = 5;
        if (lua_type(L, -1) == LUA_TFUNCTION && !lua_iscfunction(L, -1)) {
            lua_Debug info;
            lua_pushvalue(L, -1);
            if (lua_getinfo(L, ">u", &info) != 0 && !info.isvararg)
                arguments = std::min<int>(info.nparams, 5);
        }
        // Held in the registry, so no other function can take its address while known.
        lua_pushvalue(L, -1);
        lua_rawsetp(L, LUA_REGISTRYINDEX, &engine);
        engine.splitFunction_ = function;
        engine.splitArguments_ = arguments;
        engine.splitReadsBytes_ = arguments >= 4 && FunctionMayReadParameter(L, 3);
        int length = 0;
        engine.splitStraightLength_ = FunctionRunsStraight(L, 3, length) ? length : 0;
        engine.straightSplit_ = nullptr;
    }
    readsBytes = engine.splitReadsBytes_;
    return engine.splitArguments_;
}

namespace {

// Runs inside LuaCallWithBudget: pushes split and its five arguments (strings may
// raise a memory error here, inside the protected call) and calls it.
int SplitBody(lua_State* L)
{
    const auto* call = static_cast<const SplitCall*>(lua_touserdata(L, 1));
    lua_settop(L, 0);
    if (call == nullptr) {
        return 0;
    }
    lua_getglobal(L, "split");
    bool readsBytes = true;
    const int arguments = SplitArguments(L, *call->engine, readsBytes);
    lua_pushinteger(L, call->value);
    lua_pushnumber(L, call->dt);
    lua_pushboolean(L, call->dirchange);
    if (arguments >= 4 && readsBytes)
        lua_pushlstring(L, call->bytes->data(), call->bytes->size());
    else if (arguments >= 4)
        lua_pushnil(L);
    if (arguments >= 5)
        lua_pushlstring(L, call->filter->data(), call->filter->size());
    lua_call(L, std::max(arguments, 3), 1);
    return 1;
}

// filters(): its result as a text (a string or a number), else empty.
int FiltersBody(lua_State* L)
{
    lua_settop(L, 0);
    lua_getglobal(L, "filters");
    lua_call(L, 0, 1);
    if (lua_type(L, -1) == LUA_TSTRING || lua_type(L, -1) == LUA_TNUMBER) {
        lua_tostring(L, -1);
    } else {
        lua_pop(L, 1);
        lua_pushliteral(L, "");
    }
    return 1;
}

// Keeps the name "split_complete" in the registry's array (a reference is read faster
// than a key), so that the engine can look the function up without making the string.
int KeepSplitCompleteName(lua_State* L, void* reference)
{
    lua_pushliteral(L, "split_complete");
    *static_cast<int*>(reference) = luaL_ref(L, LUA_REGISTRYINDEX);
    return 0;
}

// The global split_complete pushed when _G itself holds a Lua function under the name
// (what lua_getglobal would give, without its detour), above _G; false, with nothing
// pushed, for anything else.
bool PushSplitCompleteRaw(lua_State* L, int reference)
{
    if (reference <= 0)
        return false;
    lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
    if (lua_rawgeti(L, LUA_REGISTRYINDEX, reference) != LUA_TSTRING || lua_rawget(L, -2) != LUA_TFUNCTION) {
        lua_pop(L, 2);
        return false;
    }
    return true;
}

int SplitCompleteBody(lua_State* L)
{
    const lua_Integer n = lua_tointeger(L, 1);
    lua_settop(L, 0);
    lua_getglobal(L, "split_complete");
    lua_pushinteger(L, n);
    lua_call(L, 1, 1);
    return 1;
}

// An integral number within 32 bits (no text, no fraction).
bool WholeNumber(lua_State* L, int index, std::int64_t& out)
{
    if (lua_type(L, index) != LUA_TNUMBER) {
        return false;
    }
    if (lua_isinteger(L, index)) {
        out = lua_tointeger(L, index);
    } else {
        const double d = lua_tonumber(L, index);
        if (!std::isfinite(d) || std::floor(d) != d || std::fabs(d) > 2147483647.0) {
            return false;
        }
        out = static_cast<std::int64_t>(d);
    }
    return out >= INT32_MIN && out <= INT32_MAX;
}

} // namespace

TemplateEngine::TemplateEngine() = default;

TemplateEngine::~TemplateEngine()
{
    if (state_ != nullptr) {
        lua_close(state_);
    }
}

void TemplateEngine::ClearShared()
{
    qvx::app::SharedStore::Instance().Clear();
}

bool TemplateEngine::Load(const std::string& text)
{
    loaded_ = false;
    straightSplit_ = nullptr;
    straightCalls_ = 0;
    hasSplitComplete_ = false;
    splitCompleteName_ = LUA_NOREF;
    filterReference_ = LUA_NOREF;
    filterKept_ = false;
    splitFunction_ = nullptr;
    sequenceList_ = nullptr;
    sequenceEvents_ = nullptr;
    filters_.clear();
    if (state_ != nullptr) {
        lua_close(state_);
        state_ = nullptr;
    }
    std::string error;
    state_ = NewEngineState(error);
    if (state_ == nullptr) {
        error_ = error;
        return false;
    }
    TemplateContext context;
    context.settings = &ProcessBoxSettings();
    context.lineCounts = &ProcessLineChangeCounts();
    SetTemplateContext(state_, context);
    if (!SetPackagePath(state_, modulePath_, error)) {
        error_ = error;
        return false;
    }
    if (text.empty()) {
        error_ = "Empty script";
        return false;
    }
    if (qvx::app::LuaRunText(state_, text, 0, "=template") != LUA_OK) {
        error_ = qvx::app::LuaErrorText(state_);
        lua_settop(state_, 0);
        return false;
    }
    hasSplitComplete_ = qvx::app::LuaGetGlobalRaw(state_, "split_complete") == LUA_TFUNCTION;
    lua_settop(state_, 0);
    if (hasSplitComplete_)
        qvx::app::LuaRunProtected(state_, KeepSplitCompleteName, &splitCompleteName_, 0, 0);
    lua_settop(state_, 0);
    lua_pushcfunction(state_, FiltersBody);
    if (qvx::app::LuaCallWithBudget(state_, 0, 1) == LUA_OK) {
        std::size_t length = 0;
        const char* s = lua_tolstring(state_, -1, &length);
        if (s != nullptr) {
            filters_.assign(s, length);
        }
    }
    lua_settop(state_, 0);
    error_.clear();
    loaded_ = true;
    return true;
}

int TemplateEngine::ApplyLineState(const LogEvent& e, const LogEvent& s, const LogEvent& p, const SequenceList& list)
{
    // The bytes so far and this event's byte; the telegram itself changes only below.
    bytes_.push_back(static_cast<char>(e.Data() & 0xFF));
    const int r = CallSplit(e, s, p, bytes_, list);
    bytes_.pop_back();
    ApplyResult(e, r);
    return r;
}

void TemplateEngine::ApplyResult(const LogEvent& e, int r)
{
    switch (r) {
        case kStarted:
        case kStarted | kCompleted:
            Clear();
            if (isMarked_) {
                AddEvent(marked_);
                isMarked_ = false;
            }
            AddEvent(e);
            if (r & kCompleted) {
                bytes_.clear();
            }
            break;
        case kModified: AddEvent(e); break;
        case kCompleted:
            AddEvent(e);
            bytes_.clear();
            break;
        case kRemoved: Clear(); break;
        case kMarked:
            AddEvent(e);
            marked_ = e;
            isMarked_ = true;
            break;
        case kStarted | kMarked:
            Clear();
            AddEvent(e);
            isMarked_ = false;
            break;
        default: break;
    }
}

bool TemplateEngine::Runnable()
{
    if (state_ != nullptr && loaded_)
        return true;
    // The load's own message stays (a budget or syntax error), not Lua's word on the
    // split that a half-run template never defined.
    if (error_.empty())
        error_ = "No template loaded";
    return false;
}

// One run of SplitRun: what the body inside the protected call works with. The steps
// between two Lua calls are functions of their own, so no C++ object lives across a
// call that may raise, and none of them throws into Lua.
struct SplitRunState {
    TemplateEngine* engine = nullptr;
    SplitFeed* feed = nullptr;
    SplitFeed::Item item;
    bool bytePushed = false; // bytes_ holds the event's byte for the running call
    bool outOfMemory = false;
    int last = kUnchanged;

    // bytes' for a split that reads them: bytes_ with the event's byte appended; false
    // when memory ran out.
    bool PushByte() noexcept
    {
        try {
            engine->bytes_.push_back(static_cast<char>(item.e->Data() & 0xFF));
        } catch (...) {
            outOfMemory = true;
            return false;
        }
        bytePushed = true;
        return true;
    }

    // SplitArguments for the function on top of the stack, without the call for the
    // split already known (nearly every event).
    int Arguments(lua_State* L, bool& readsBytes) const
    {
        if (lua_topointer(L, -1) == engine->splitFunction_) {
            readsBytes = engine->splitReadsBytes_;
            return engine->splitArguments_;
        }
        return SplitArguments(L, *engine, readsBytes);
    }

    // Whether the split on top of the stack (its arguments known) runs straight now:
    // within the budget whatever it does, as long as no other Lua code runs before it.
    bool RunsStraight(lua_State* L) const
    {
        // Also within the least limit a script can set while it runs (from another
        // thread's state: the limit is the process's).
        const int length = engine->splitStraightLength_;
        if (length == 0 || length > std::min(qvx::app::LuaMaxOps(), qvx::app::MinSetMaxOps))
            return false;
        const void* function = lua_topointer(L, -1);
        if (function == engine->straightSplit_)
            return true;
        lua_Debug info;
        lua_pushvalue(L, -1);
        if (lua_getinfo(L, ">u", &info) == 0)
            return false;
        for (int n = 1; n <= info.nups; ++n) {
            if (lua_getupvalue(L, -1, n) == nullptr)
                return false;
            const int type = lua_type(L, -1);
            lua_pop(L, 1);
            if (type != LUA_TNIL && type != LUA_TBOOLEAN && type != LUA_TNUMBER)
                return false;
        }
        engine->straightSplit_ = function;
        return true;
    }

    // No other Lua code ran since RunsStraight said yes.
    bool StraightStill() const { return engine->straightSplit_ != nullptr; }
    void CountStraight() const { ++engine->straightCalls_; }
    // A split that does not run straight may change the upvalues of any.
    void ForgetStraight() const { engine->straightSplit_ = nullptr; }

    // The filter as a Lua string, kept in the registry for the runs after this one.
    void PushFilter(lua_State* L) const
    {
        if (engine->filterKept_) {
            lua_rawgeti(L, LUA_REGISTRYINDEX, engine->filterReference_);
            return;
        }
        lua_pushlstring(L, engine->filter_.data(), engine->filter_.size());
        lua_pushvalue(L, -1);
        if (engine->filterReference_ > 0)
            lua_rawseti(L, LUA_REGISTRYINDEX, engine->filterReference_);
        else
            engine->filterReference_ = luaL_ref(L, LUA_REGISTRYINDEX);
        engine->filterKept_ = true;
    }

    // The result applied and handed to the feed; false ends the run.
    bool Finish(int r) noexcept
    {
        if (bytePushed) {
            engine->bytes_.pop_back();
            bytePushed = false;
        }
        last = r;
        try {
            if (r == kModified) {
                // Nearly every event: the telegram grows by it, without the general switch.
                engine->AddEvent(*item.e);
            } else {
                engine->ApplyResult(*item.e, r);
            }
        } catch (...) {
            outOfMemory = true;
            return false;
        }
        return feed->Applied(*item.e, r);
    }
};

namespace {

int ResultOf(lua_State* L, int index)
{
    int isnum = 0;
    const lua_Integer r = lua_tointegerx(L, index, &isnum);
    if (!isnum || r < INT32_MIN || r > INT32_MAX) {
        return kUnchanged;
    }
    return static_cast<int>(r);
}

// Runs inside LuaCallWithBudget: split for every event of the run, each call with a
// budget of its own. The global is looked up for every call (a template may replace
// its split), by a key and a globals table kept on the stack.
int SplitRunBody(lua_State* L)
{
    auto* run = static_cast<SplitRunState*>(lua_touserdata(L, 1));
    lua_settop(L, 0);
    if (run == nullptr) {
        return 0;
    }
    TemplateEngine& engine = *run->engine;
    const qvx::app::LuaItemCalls calls(L);
    lua_pushliteral(L, "split");
    lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
    // The filter stays the same through the run: pushed once, by the first split that
    // takes it.
    lua_pushnil(L);
    bool filterPushed = false;
    // A straight split, once found, at 4: nothing but itself runs until the feed calls
    // split_complete, so neither _G nor its upvalues can change in between.
    lua_pushnil(L);
    bool straight = false;
    const int base = lua_gettop(L);
    while (run->feed->Next(run->item)) {
        const LogEvent& e = *run->item.e;
        const LogEvent& s = *run->item.s;
        const LogEvent& p = *run->item.p;
        bool readsBytes = false;
        int arguments = 3;
        if (straight && run->StraightStill()) {
            lua_pushvalue(L, 4);
        } else {
            // A split that _G holds itself needs no metamethod: the same value as
            // lua_gettable, without its detour.
            lua_pushvalue(L, 1);
            const bool raw = lua_rawget(L, 2) != LUA_TNIL;
            if (!raw) {
                lua_pop(L, 1);
                lua_pushvalue(L, 1);
                lua_gettable(L, 2);
            }
            arguments = run->Arguments(L, readsBytes);
            // One found by a metamethod is looked up again for every call, as before.
            straight = raw && run->RunsStraight(L);
            if (straight) {
                lua_pushvalue(L, -1);
                lua_replace(L, 4);
                // Its bytes and filter are never read: nil for them, as Lua gives.
                arguments = 3;
            } else {
                run->ForgetStraight();
            }
        }
        if (straight) {
            calls.NextUnhooked(e);
            run->CountStraight();
        } else {
            calls.Next(e);
        }
        lua_pushinteger(L, e.Data());
        lua_pushnumber(L,
                       (static_cast<double>(e.Timestamp()) - static_cast<double>(s.IsValid() ? s.Timestamp() : 0)) / 1e9);
        lua_pushboolean(L, !p.IsValid() || p.Type() != e.Type());
        if (arguments >= 4) {
            if (!readsBytes) {
                lua_pushnil(L);
            } else if (run->PushByte()) {
                lua_pushlstring(L, engine.Bytes().data(), engine.Bytes().size());
            } else {
                break;
            }
        }
        if (arguments >= 5) {
            if (!filterPushed) {
                run->PushFilter(L);
                lua_replace(L, 3);
                filterPushed = true;
            }
            lua_pushvalue(L, 3);
        }
        lua_call(L, std::max(arguments, 3), 1);
        const int r = ResultOf(L, -1);
        lua_settop(L, base);
        if (!run->Finish(r))
            break;
    }
    calls.Rehook();
    return 0;
}

} // namespace

int TemplateEngine::SplitRun(SplitFeed& feed)
{
    if (!Runnable()) {
        return kSplitFailed;
    }
    SplitRunState run;
    run.engine = this;
    run.feed = &feed;
    lua_settop(state_, 0);
    lua_pushcfunction(state_, SplitRunBody);
    lua_pushlightuserdata(state_, &run);
    const int status = qvx::app::LuaCallWithBudget(state_, 1, 0);
    if (run.bytePushed) {
        bytes_.pop_back();
    }
    if (status != LUA_OK) {
        error_ = qvx::app::LuaErrorText(state_);
        lua_settop(state_, 0);
        return kSplitFailed;
    }
    lua_settop(state_, 0);
    if (run.outOfMemory) {
        error_ = "not enough memory";
        return kSplitFailed;
    }
    return run.last;
}

int TemplateEngine::CallSplit(const LogEvent& e, const LogEvent& s, const LogEvent& p, const std::string& bytes,
                              const SequenceList& list)
{
    if (!Runnable()) {
        return kSplitFailed;
    }
    (void)list;
    SplitCall call;
    call.engine = this;
    call.value = e.Data();
    call.dt = (static_cast<double>(e.Timestamp()) - static_cast<double>(s.IsValid() ? s.Timestamp() : 0)) / 1e9;
    call.dirchange = !p.IsValid() || p.Type() != e.Type();
    call.bytes = &bytes;
    call.filter = &filter_;
    qvx::app::LuaSetCurrentEvent(state_, &e);
    straightSplit_ = nullptr;
    lua_settop(state_, 0);
    lua_pushcfunction(state_, SplitBody);
    lua_pushlightuserdata(state_, &call);
    // The event stays shown until split_complete or the next load: the next split
    // replaces it without touching the registry.
    const int status = qvx::app::LuaCallWithBudget(state_, 1, 1);
    if (status != LUA_OK) {
        error_ = qvx::app::LuaErrorText(state_);
        lua_settop(state_, 0);
        return kSplitFailed;
    }
    const int r = ResultOf(state_, -1);
    lua_settop(state_, 0);
    return r;
}

bool TemplateEngine::CallSplitComplete(std::int64_t n, const SequenceList& list, EventSource& events,
                                       std::int64_t& first, std::int64_t& last)
{
    if (state_ == nullptr) {
        return false;
    }
    qvx::app::LuaSetCurrentEvent(state_, nullptr);
    straightSplit_ = nullptr;
    if (sequenceList_ != &list || sequenceEvents_ != &events) {
        const bool set = SetSequenceSource(state_, &list, &events);
        sequenceList_ = set ? &list : nullptr;
        sequenceEvents_ = set ? &events : nullptr;
    }
    // Also called from within a split run (a telegram opened): the run's stack stays,
    // and split_complete gets a budget of its own there too.
    const int base = lua_gettop(state_);
    // Nearly always the template's own function in _G: called as it is, without a body
    // that looks it up inside the protected call.
    if (!PushSplitCompleteRaw(state_, splitCompleteName_))
        lua_pushcfunction(state_, SplitCompleteBody);
    lua_pushinteger(state_, n);
    qvx::app::LuaRenewBudget(state_);
    if (qvx::app::LuaCallWithBudget(state_, 1, 1) != LUA_OK) {
        error_ = qvx::app::LuaErrorText(state_);
        lua_settop(state_, base);
        return false;
    }
    bool ok = true;
    if (lua_type(state_, -1) == LUA_TTABLE && lua_rawlen(state_, -1) == 2) {
        lua_rawgeti(state_, -1, 1);
        lua_rawgeti(state_, -2, 2);
        std::int64_t a = 0;
        std::int64_t b = 0;
        if (WholeNumber(state_, -2, a) && WholeNumber(state_, -1, b) && 0 <= a && a <= b && b <= n) {
            first = a;
            last = b;
        } else {
            ok = false;
        }
    }
    lua_settop(state_, base);
    if (!ok) {
        error_ =
            "split_complete must return {first, last} with whole numbers 0 <= first <= last <= " + std::to_string(n);
        return false;
    }
    error_.clear();
    return true;
}

void TemplateEngine::Clear()
{
    first_ = last_ = -1;
    bytes_.clear();
}



} // namespace qvx::protocol
