/*
 * Runs each script in a new Lua state and carries what it prints back to the output sink. Run
 * leaves the runner's own pointer in the state under a key, installs the globals and the package
 * path through protected calls, then loads the chunk and calls it with a budget. The installed
 * print finds the runner again through that key and hands it the line. A Lua step that fails
 * stores its message and ends the run, and the state stays open until the next Run or the
 * destructor closes it.
 */
#include "editor/core/ScriptRunner.h"

#include "viewer/lua/LuaBudget.h"
#include "viewer/lua/LuaHostCall.h"
#include "viewer/lua/LuaHostPointer.h"
#include "viewer/lua/LuaHostSets.h"
#include "viewer/lua/LuaPrintLine.h"
#include "viewer/lua/LuaState.h"

#include <lua.hpp>

namespace qvx::editor {

namespace {

const qvx::app::LuaHostPointerKey kRunnerKey{"editor runner"};
const qvx::app::LuaHostPointerKey kSharedInfoKey{"__sharedinfo__"};

// Hands the finished line to the runner; nothing of C++ outlives this call.
void DeliverLine(ScriptRunner* runner, const char* text, std::size_t length)
{
    try {
        runner->Print(std::string(text, length));
    } catch (...) {
        // a sink that failed loses this line; the script goes on
    }
}

// PushPrintLine leaves the joined line on top of the stack. Lua owns those bytes only while the
// value is there, so the line is copied and delivered before the return.
int LuaPrint(lua_State* L)
{
    auto* runner = const_cast<ScriptRunner*>(qvx::app::LuaHostPointerTo<ScriptRunner>(L, kRunnerKey));
    qvx::app::PushPrintLine(L, qvx::app::PrintZeroBytes::EndText);
    std::size_t length = 0;
    const char* text = lua_tolstring(L, -1, &length);
    if (runner != nullptr)
        DeliverLine(runner, text, length);
    return 0;
}

struct PathSetting {
    const std::string* path;
};

// Setting a field can raise a Lua error, for instance when memory runs out, which is why Run calls
// this through LuaRunProtected. The final pop takes off whatever lua_getglobal pushed, a table or
// not.
int SetPackagePathBody(lua_State* L, void* context)
{
    const auto* setting = static_cast<const PathSetting*>(context);
    if (lua_getglobal(L, "package") == LUA_TTABLE) {
        lua_pushlstring(L, setting->path->data(), setting->path->size());
        lua_setfield(L, -2, "path");
    }
    lua_pop(L, 1);
    return 0;
}

// "print", and "__sharedinfo__" as the scripts written for the editor expect it. The
// global is only a value to the script; the modules read their pointer from the registry.
int InstallGlobalsBody(lua_State* L, void* info)
{
    lua_pushcfunction(L, LuaPrint);
    lua_setglobal(L, "print");
    if (info != nullptr) {
        lua_pushlightuserdata(L, info);
        lua_setglobal(L, "__sharedinfo__");
    }
    return 0;
}

} // namespace

ScriptRunner::ScriptRunner(OutputSink sink) : sink_(std::move(sink)), L_(qvx::app::LuaNewState()) {}

ScriptRunner::~ScriptRunner()
{
    if (L_ != nullptr)
        lua_close(L_);
}

void ScriptRunner::Print(const std::string& line)
{
    if (sink_)
        sink_(line);
}

bool ScriptRunner::Run(const std::string& script, qvx::ipc::SharedType<qvx::common::LogInfo>* info)
{
    using namespace qvx::app;
    if (L_ != nullptr)
        lua_close(L_);
    L_ = LuaNewState();
    if (L_ == nullptr) {
        error_ = "not enough memory for a Lua state";
        return false;
    }
    // The message lies on the Lua stack, so it is copied out before lua_settop empties that stack.
    auto fail = [this] {
        error_ = LuaErrorText(L_);
        lua_settop(L_, 0);
        return false;
    };
    if (LuaOpenEditorHost(L_) != LUA_OK)
        return fail();
    if (!LuaSetHostPointer(L_, kRunnerKey, this) || !LuaSetHostPointer(L_, kSharedInfoKey, info)) {
        error_ = "not enough memory for the host";
        return false;
    }
    if (LuaRunProtected(L_, InstallGlobalsBody, info, 0, 0) != LUA_OK)
        return fail();
    if (!packagePath_.empty()) {
        PathSetting setting{&packagePath_};
        if (LuaRunProtected(L_, SetPackagePathBody, &setting, 0, 0) != LUA_OK)
            return fail();
    }
    if (LuaLoadText(L_, script) != LUA_OK)
        return fail();
    if (LuaCallWithBudget(L_, 0, 0) != LUA_OK)
        return fail();
    error_.clear();
    return true;
}

} // namespace qvx::editor
