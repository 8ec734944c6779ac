#pragma once
// Instruction budget of every script host.
//
// Error handling across C and C++: we link Debian's C build of Lua 5.3, so a Lua
// error unwinds with longjmp. Our lua_CFunctions therefore never keep a C++ object
// with a destructor (string, lock, container) alive across a Lua call that may raise:
// C++ work is done in helper functions whose objects are gone before control returns
// to the Lua API, and exceptions are caught inside those helpers.

#include "libqvxcommon/core/LogEvent.h"

#include <lua.hpp>

namespace qvx::app {

struct LuaStateRecord;

// Process-wide instruction limit, shared by every Lua state (atomic: the protocol view
// runs an export thread beside the GUI thread).
constexpr int DefaultMaxOps = 10000;
constexpr int MinSetMaxOps = 10000;
constexpr int MaxSetMaxOps = 1000000;
void LuaSetMaxOps(int limit);
int LuaMaxOps(); // the limit set, held under the ceiling

// A ceiling over the instruction limit, whatever LuaSetMaxOps or a script sets (0:
// none): the fuzz targets set one far below the programs' own; the programs never do.
void LuaSetMaxOpsCeiling(int ceiling);

// Message of the budget error (after the position of the running function).
extern const char* const BudgetErrorText;

// Installs the count hook that enforces the budget (done by the library opener).
void LuaInstallBudget(lua_State* L);

// A coroutine made by a script: its hook fires at every instruction, so even a
// coroutine that ends after a few instructions is charged for each of them.
void LuaBudgetNewThread(lua_State* thread);

// Calls the function below nargs arguments in protected mode with a fresh budget:
// the contract of lua_pcall. One budget per call, shared by nested protected calls,
// callbacks and coroutines; once spent it stays spent until this call returns.
int LuaCallWithBudget(lua_State* L, int nargs, int nresults, int msgh = 0);

// Inside a host's own body run by LuaCallWithBudget that calls a script function once
// per item (a split per event): gives the next of those calls the fresh budget a call
// of its own would get, so a loop over many items needs one protected call only.
void LuaRenewBudget(lua_State* L);

// LuaRenewBudget and LuaSetCurrentEvent for such a loop, with the state's record looked
// up once for the whole loop instead of twice per item: Next gives the next call its
// fresh budget and the event the event table shows during it. Trivially destructible,
// so it may live across the calls of a host body.
class LuaItemCalls {
public:
    explicit LuaItemCalls(lua_State* L);
    bool IsValid() const { return record_ != nullptr; }
    void Next(const qvx::common::LogEvent& event) const noexcept;
    // Next for a call the host knows to end within the budget whatever it meets
    // (straight code that calls nothing): it runs without the count hook, which costs
    // Lua a C call at every instruction. Next, Rehook and every host call set it again.
    void NextUnhooked(const qvx::common::LogEvent& event) const noexcept;
    // The count hook again after NextUnhooked, with a fresh budget.
    void Rehook() const noexcept;

private:
    LuaStateRecord* record_;
};

// Work that C functions do for a script (pattern matching, moving elements) is paid
// for from the same budget: charges count instructions; false, with the budget spent,
// when it cannot pay them.
bool LuaChargeBudget(lua_State* L, long long count);

// Raises the budget error at the position of the function at level (1: the function
// that called the running C function).
int LuaRaiseBudgetError(lua_State* L, int level = 1);

} // namespace qvx::app
