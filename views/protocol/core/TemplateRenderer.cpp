/*
 * Turns one telegram at a time into boxes by running a template's out function in a Lua state that
 * lives as long as the renderer. Both constructors create the state and then run a first chunk in
 * it through Load; CallOut works only while the last load succeeded. For each call it attaches the
 * caller's telegrams, list and events to the state, runs out under an instruction budget, and
 * detaches them again. The state's context points at boxes_, which CallOut empties at the start of
 * each run.
 */
#include "views/protocol/core/TemplateRenderer.h"

#include "viewer/lua/LuaHost.h"
#include "views/protocol/core/LuaProtocolModules.h"
#include "views/protocol/core/Telegram.h"

namespace qvx::protocol {

namespace {

struct OutCall {
    const std::string* filter;
};

// Inside the protected call: out(filter), with hex, tg and tgprev cleared first (a
// template that kept them from its load still has them).
int OutBody(lua_State* L)
{
    const auto* call = static_cast<const OutCall*>(lua_touserdata(L, 1));
    lua_settop(L, 0);
    if (call == nullptr) {
        return 0;
    }
    // Fetched first so that the function lies below its argument for lua_call. If out is nil, as
    // after the default constructor's chunk, lua_call raises an error that ends in CallOut's error
    // text.
    lua_getglobal(L, "out");
    for (const char* name : {"hex", "tg", "tgprev"}) {
        lua_pushnil(L);
        lua_setglobal(L, name);
    }
    lua_pushlstring(L, call->filter->data(), call->filter->size());
    lua_call(L, 1, 1);
    return 1;
}

} // namespace

TemplateRenderer::TemplateRenderer() : settings_(&ProcessBoxSettings())
{
    Create();
    Load("out=nil");
}

TemplateRenderer::TemplateRenderer(const std::string& source, const std::string& modulePath, BoxSettings& settings)
    : modulePath_(modulePath), settings_(&settings)
{
    Create();
    Load(source);
}

TemplateRenderer::~TemplateRenderer()
{
    if (state_ != nullptr) {
        lua_close(state_);
    }
}

void TemplateRenderer::Create()
{
    std::string error;
    state_ = NewRendererState(error);
    if (state_ == nullptr) {
        status_ = kFailed;
        error_ = error;
        return;
    }
    TemplateContext context;
    context.boxes = &boxes_;
    context.settings = settings_;
    // The context carries the addresses of boxes_ and the settings, so a settings object passed to
    // the constructor must outlive the renderer.
    SetTemplateContext(state_, context);
}

int TemplateRenderer::Load(const std::string& text)
{
    ++revision_;
    error_.clear();
    if (state_ == nullptr) {
        status_ = kFailed;
        error_ = "Cannot create a Lua state";
        return status_;
    }
    std::string error;
    if (!SetPackagePath(state_, modulePath_, error)) {
        status_ = kFailed;
        error_ = error;
        return status_;
    }
    // An empty text runs nothing and leaves source_ alone, but the status it sets makes CallOut
    // refuse until a later load succeeds.
    if (text.empty()) {
        status_ = kEmpty;
        return status_;
    }
    // Failure is assumed until the chunk has run, and source_ changes only after that, so
    // GetSource keeps giving the last template that loaded.
    status_ = kFailed;
    if (qvx::app::LuaRunText(state_, text, 0, "=template") != LUA_OK) {
        error_ = qvx::app::LuaErrorText(state_);
        lua_settop(state_, 0);
        return status_;
    }
    lua_settop(state_, 0);
    status_ = kLoaded;
    source_ = text;
    return status_;
}

bool TemplateRenderer::CallOut(const Telegram& t, const Telegram& previous, const SequenceList& list,
                               EventSource& events, bool legacy, const std::string& filter)
{
    (void)legacy; // hex, tg and tgprev are cleared in either mode
    if (status_ != kLoaded || state_ == nullptr) {
        return false;
    }
    // Emptied before the length check, so a telegram that is too long leaves no boxes of the one
    // before it.
    boxes_.clear();
    if (t.TooLong()) {
        error_ = t.TooLongError();
        return false;
    }
    SetCurrentTelegrams(state_, &t, &previous);
    SetSequenceSource(state_, &list, &events);
    OutCall call{&filter};
    lua_settop(state_, 0);
    lua_pushcfunction(state_, OutBody);
    lua_pushlightuserdata(state_, &call);
    const int status = qvx::app::LuaCallWithBudget(state_, 1, 1);
    // The telegrams, the list and the events are the caller's: nothing may read them
    // after this call.
    SetCurrentTelegrams(state_, nullptr, nullptr);
    SetSequenceSource(state_, nullptr, nullptr);
    if (status != LUA_OK) {
        // Taken before lua_settop drops what the failed call left on the stack.
        error_ = qvx::app::LuaErrorText(state_);
        lua_settop(state_, 0);
        return false;
    }
    lua_settop(state_, 0);
    return true;
}

} // namespace qvx::protocol
