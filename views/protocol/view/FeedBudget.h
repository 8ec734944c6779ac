#pragma once
// Feeding the engines from the update cycle: slices of events until the time of
// one cycle is used up, so a large backlog (a long record opened, a fast line)
// never blocks the window; the rest waits for the next cycle.

#include <chrono>
#include <cstdint>
#include <functional>

namespace qvx::protocol {

class TelegramSplitter;

struct FeedBudget {
    std::chrono::nanoseconds time = std::chrono::milliseconds(30);
    std::uint32_t slice = 2000; // events between two looks at the clock
};

struct BudgetedFeed {
    std::uint64_t read = 0;
    bool more = false; // events wait: the caller asks for another cycle
    bool failed = false;
};

using FeedClock = std::function<std::chrono::steady_clock::time_point()>;

BudgetedFeed FeedWithinBudget(TelegramSplitter& splitter, const FeedBudget& budget,
                              const FeedClock& now = std::chrono::steady_clock::now);

} // namespace qvx::protocol
