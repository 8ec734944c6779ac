#pragma once

// What the end-to-end tests of qvx_record share.

#include "libqvxcommon/core/RecordHeader.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

namespace qvx::recordertest {

inline constexpr std::size_t kHeader = qvx::common::RecordHeaderSize;
// The recorder's exit status for an error: -1 as the shell sees it.
inline constexpr int kError = 255;

// How often the simulated analyzer received command c.
inline int Count(const std::vector<std::string>& commands, const std::string& c)
{
    return static_cast<int>(std::count(commands.begin(), commands.end(), c));
}

} // namespace qvx::recordertest
