/*
 * Feeds a splitter slice by slice until it fails, has no more to read or has used up the time.
 */
#include "views/protocol/view/FeedBudget.h"

#include "views/protocol/core/TelegramSplitter.h"

namespace qvx::protocol {

BudgetedFeed FeedWithinBudget(TelegramSplitter& splitter, const FeedBudget& budget, const FeedClock& now)
{
    BudgetedFeed result;
    const auto start = now();
    for (;;) {
        const TelegramSplitter::FeedResult slice = splitter.Feed(budget.slice == 0 ? 1 : budget.slice);
        result.read += slice.read;
        if (slice.failed) {
            result.failed = true;
            return result;
        }
        if (!slice.more)
            return result;
        // Checked only after a slice, so even a time budget of zero feeds one slice per call.
        if (now() - start >= budget.time) {
            result.more = true;
            return result;
        }
    }
}

} // namespace qvx::protocol
