/*
 * Tracks, per process, whether a view is still asking its user about closing or was kept open.
 * Note records the answers from control messages, StartClose clears old ones, and the queries drop
 * ended processes before they look.
 */
#include "server/core/CloseQuestions.h"

#include "libqvxcommon/core/ControlMessage.h"

#include <algorithm>

namespace qvx::server {

namespace {

constexpr std::int32_t kCloseQuestion = 4;

} // namespace

void CloseQuestions::Note(const std::string& text)
{
    const common::ControlMessage message(text);
    if (!message.IsValid() || message.GetCode() != kCloseQuestion)
        return;
    // The latest answer of a process replaces its earlier one; other arguments change nothing.
    if (message.GetArguments() == "asking")
        states_[message.GetPid()] = State::Asking;
    else if (message.GetArguments() == "kept")
        states_[message.GetPid()] = State::Kept;
}

void CloseQuestions::StartClose()
{
    // Open questions survive a new close, because their users have yet to answer.
    for (auto it = states_.begin(); it != states_.end();)
        it = it->second == State::Kept ? states_.erase(it) : std::next(it);
}

void CloseQuestions::Prune()
{
    // Without this, a view that ended while asking would keep Asking true for good.
    for (auto it = states_.begin(); it != states_.end();)
        it = alive_(it->first) ? std::next(it) : states_.erase(it);
}

bool CloseQuestions::Asking()
{
    Prune();
    return std::any_of(states_.begin(), states_.end(), [](const auto& s) { return s.second == State::Asking; });
}

int CloseQuestions::Kept()
{
    Prune();
    return static_cast<int>(
        std::count_if(states_.begin(), states_.end(), [](const auto& s) { return s.second == State::Kept; }));
}

bool CloseQuestions::WasKept(long pid)
{
    Prune();
    const auto it = states_.find(pid);
    return it != states_.end() && it->second == State::Kept;
}

} // namespace qvx::server
