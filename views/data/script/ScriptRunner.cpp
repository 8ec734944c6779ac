/*
 * Runs one user script in a Lua state and turns what its onchange returns into text pairs. Load
 * throws away the old state, opens the host modules, sets the search path and runs the main chunk;
 * Run goes ahead only after that gave kLoaded. Run hands the events, the record and the colour
 * tags to the data module through context_, which is attached to the state just for the call of
 * onchange. The returned value is converted in a protected call of its own, so a Lua error there
 * comes back as a status and ends up in the error text.
 */
#include "views/data/script/ScriptRunner.h"

#include "viewer/lua/LuaDebugOutput.h"
#include "viewer/lua/LuaHost.h"

#include <string_view>

namespace qvx::app::dataview {

namespace {

// Lua drops a leading "=" when it shows a chunk name, so messages begin with "script:1:" and not
// with a quoted piece of the source.
const std::string kChunk = std::string("=") + ScriptRunner::kChunkName;

int SetPackagePathBody(lua_State* L, void* context)
{
    const auto* path = static_cast<const std::string*>(context);
    lua_getglobal(L, "package");
    if (lua_istable(L, -1)) {
        lua_pushlstring(L, path->data(), path->size());
        lua_setfield(L, -2, "path");
    }
    return 0;
}

struct Conversion {
    ScriptRunner::ResultMap* out;
    std::size_t bytes = 0;
};

// C++ work kept out of the Lua frames: nothing here outlives the call.
bool Put(Conversion& conversion, std::string_view key, std::string_view value) noexcept
{
    // Counted before anything is stored, so the pair that goes over the limit is not copied. A key
    // that comes twice, such as INVALID_KEY, counts twice though the map keeps one entry.
    conversion.bytes += key.size() + value.size();
    if (conversion.bytes > ScriptRunner::kMaxResultBytes)
        return false;
    // A C++ exception must not unwind through Lua's C frames, so a failed allocation becomes
    // false, just as an oversized result does.
    try {
        (*conversion.out)[std::string(key)] = std::string(value);
        return true;
    } catch (...) {
        return false;
    }
}

// The text of a string or number at index, read from a copy (lua_tolstring turns a
// number into a string in place, which would break a running lua_next); the copy stays
// on the stack until the caller pops it.
bool PushText(lua_State* L, int index, std::string_view& text)
{
    const int type = lua_type(L, index);
    // Pushed before the type check, so both outcomes leave exactly one slot for the caller to pop.
    lua_pushvalue(L, index);
    if (type != LUA_TSTRING && type != LUA_TNUMBER)
        return false;
    size_t length = 0;
    const char* bytes = lua_tolstring(L, -1, &length);
    text = std::string_view(bytes, length);
    return true;
}

int TooLarge(lua_State* L)
{
    return luaL_error(L, "the result of onchange is too large (at most %d MiB of text)",
                      static_cast<int>(ScriptRunner::kMaxResultBytes >> 20));
}

// Argument 1: what onchange returned.
int ConvertResultBody(lua_State* L, void* context)
{
    Conversion& conversion = *static_cast<Conversion*>(context);
    std::string_view text;
    switch (lua_type(L, 1)) {
        case LUA_TSTRING:
        case LUA_TNUMBER:
            PushText(L, 1, text);
            if (!Put(conversion, text, {}))
                return TooLarge(L);
            return 0;
        case LUA_TTABLE:
            lua_pushnil(L);
            while (lua_next(L, 1) != 0) {
                std::string_view key;
                std::string_view value;
                if (!PushText(L, -2, key))
                    key = "INVALID_KEY";
                // The key's copy now lies above the value, so -2, which meant the key in the call
                // before, means the value here.
                if (!PushText(L, -2, value))
                    value = "INVALID_VALUE";
                if (!Put(conversion, key, value))
                    return TooLarge(L);
                // The original key stays on top, where lua_next needs it to find the next pair.
                lua_pop(L, 3); // both copies and the value
            }
            return 0;
        default:
            // nil, a boolean, a function ...: the value read as a number.
            if (!Put(conversion, "0", {}))
                return TooLarge(L);
            return 0;
    }
}

} // namespace

ScriptRunner::ScriptRunner() = default;

ScriptRunner::~ScriptRunner()
{
    Close();
}

void ScriptRunner::Close()
{
    if (L_ != nullptr) {
        lua_close(L_);
        L_ = nullptr;
    }
}

bool ScriptRunner::Fail(const std::string& text)
{
    errorText_ = text;
    return false;
}

int ScriptRunner::Load(const std::string& text)
{
    Close();
    status_ = kFailed;
    L_ = LuaNewState();
    if (L_ == nullptr) {
        errorText_ = "the Lua interpreter could not be created";
        return status_;
    }
    if (LuaOpenDataViewHost(L_, DataViewModules(LuaOpenDataModule, LuaOpenDebug)) != LUA_OK) {
        errorText_ = LuaErrorText(L_);
        lua_pop(L_, 1);
        return status_;
    }
    if (text.empty()) {
        status_ = kEmpty;
        errorText_ = "Empty script";
        return status_;
    }
    // The const_cast only fits the void* parameter; the body reads the path as const.
    if (!packagePath_.empty() &&
        LuaRunProtected(L_, SetPackagePathBody, const_cast<std::string*>(&packagePath_), 0, 0) != LUA_OK) {
        errorText_ = LuaErrorText(L_);
        lua_pop(L_, 1);
        return status_;
    }
    // The main chunk runs without a context: data.at gives nil there.
    SetDataScriptContext(L_, nullptr);
    if (LuaRunText(L_, text, 0, kChunk.c_str()) != LUA_OK) {
        errorText_ = LuaErrorText(L_);
        lua_pop(L_, 1);
        return status_;
    }
    errorText_.clear();
    status_ = kLoaded;
    return status_;
}

bool ScriptRunner::Run(const ScriptPlace& place, EventArray* events, qvx::ipc::SharedType<qvx::common::LogInfo>* info,
                       int view)
{
    // status_ starts as kLoaded, so before the first Load it is the null state that stops the run.
    if (status_ != kLoaded || L_ == nullptr)
        return false;
    colourTags_.clear();
    const qvx::common::LogInfo* record = info != nullptr ? info->Get() : nullptr;
    // The byte data.at found last stays the searches' starting point while the record
    // and the view stay the same: after a cursor move the script reads beside it.
    qvx::common::LogEvent near;
    // This compares with the previous run's context, so it has to come before context_ is
    // overwritten below. A changed reset counter drops the remembered byte even when the record's
    // address is the same.
    if (record != nullptr && events == context_.events && record == context_.info && view == context_.view &&
        record->RecordResetCounter() == resetSeen_)
        near = context_.lastFound;
    if (record != nullptr)
        resetSeen_ = record->RecordResetCounter();
    context_ = DataScriptContext{events, record, view, &colourTags_, near};
    if (!SetDataScriptContext(L_, &context_))
        return Fail("not enough memory to run the script");
    LuaSetSharedInfo(info);
    if (!lua_checkstack(L_, 6)) {
        SetDataScriptContext(L_, nullptr);
        return Fail("not enough memory to run the script");
    }
    lua_settop(L_, 0);
    lua_pushinteger(L_, place.position);
    if (place.selectionStart < 0 || place.selectionEnd < 0) {
        lua_pushnil(L_);
        lua_pushnil(L_);
    } else {
        lua_pushinteger(L_, place.selectionStart);
        lua_pushinteger(L_, place.selectionEnd);
    }
    lua_pushinteger(L_, place.firstShown);
    lua_pushinteger(L_, place.lastShown);
    const int status = LuaCallGlobal(L_, "onchange", 5, 1);
    // Detached before the status is looked at, so neither path leaves the state holding pointers
    // that are only good for this call.
    SetDataScriptContext(L_, nullptr);
    if (status != LUA_OK) {
        errorText_ = LuaErrorText(L_);
        lua_settop(L_, 0);
        colourTags_.clear();
        return false;
    }
    // Filled apart from result_ and swapped in last: a conversion that fails halfway leaves the
    // previous result whole.
    ResultMap converted;
    Conversion conversion{&converted};
    if (LuaRunProtected(L_, ConvertResultBody, &conversion, 1, 0) != LUA_OK) {
        errorText_ = LuaErrorText(L_);
        lua_settop(L_, 0);
        colourTags_.clear();
        return false;
    }
    lua_settop(L_, 0);
    result_.swap(converted);
    return true;
}

} // namespace qvx::app::dataview
