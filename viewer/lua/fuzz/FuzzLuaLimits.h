#pragma once
// The limits of a fuzz target's script hosts: far below the programs' own (256 MiB,
// up to a million instructions a call), so that an input that spends its whole
// allowance still ends in milliseconds under the sanitizers on a busy machine, and
// the memory that one input used never adds up to much.

#include "viewer/lua/LuaBudget.h"
#include "viewer/lua/LuaState.h"

#include <cstddef>

namespace qvx::app {

constexpr std::size_t FuzzLuaMemory = std::size_t{4} << 20;
constexpr int FuzzLuaMaxOps = 2000;

inline void UseFuzzLuaLimits()
{
    LuaSetMemoryCeiling(FuzzLuaMemory);
    LuaSetMaxOpsCeiling(FuzzLuaMaxOps);
}

} // namespace qvx::app
