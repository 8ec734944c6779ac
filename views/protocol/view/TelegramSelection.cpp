/*
 * Turns the window's raw anchor and end rows into valid list rows, and those into a span of time.
 * SelectionRegion relies on ClampSelection for its indexes, then builds telegrams for the two
 * outer rows only and takes the timestamps at their far ends.
 */
#include "views/protocol/view/TelegramSelection.h"

#include "views/protocol/core/EventSource.h"
#include "views/protocol/core/SequenceList.h"
#include "views/protocol/core/Telegram.h"

#include <algorithm>
#include <cmath>

namespace qvx::protocol {

std::optional<SelectedRows> ClampSelection(int anchor, int end, std::size_t count)
{
    if (count == 0 || (anchor < 0 && end < 0))
        return std::nullopt;
    const auto clamp = [count](int row) {
        // The count is at least 1 here, so the upper bound is never negative.
        return static_cast<std::size_t>(std::clamp<long long>(row, 0, static_cast<long long>(count) - 1));
    };
    // When one end is unset the other stands in for it: anchor -1 and end 3 select row 3 alone.
    const std::size_t a = clamp(anchor < 0 ? end : anchor);
    const std::size_t b = clamp(end < 0 ? anchor : end);
    return SelectedRows{std::min(a, b), std::max(a, b)};
}

std::optional<std::pair<std::int64_t, std::int64_t>> SelectionRegion(EventSource& events, const SequenceList& list,
                                                                     int anchor, int end, double characterTime)
{
    const std::optional<SelectedRows> rows = ClampSelection(anchor, end, list.entries.size());
    if (!rows)
        return std::nullopt;
    const Sequence& first = list.entries[rows->first];
    const Sequence& last = list.entries[rows->last];
    const Telegram head(events, first.first, first.last, static_cast<std::int32_t>(rows->first + 1), characterTime);
    const Telegram tail(events, last.first, last.last, static_cast<std::int32_t>(rows->last + 1), characterTime);
    // A telegram without events has no timestamp to offer, so there is no region.
    if (head.Size() == 0 || tail.Size() == 0)
        return std::nullopt;
    auto start = static_cast<std::int64_t>(head.FirstEvent().Timestamp());
    // Without a bit rate there is no character time to go back by.
    if (std::isfinite(characterTime) && characterTime > 0)
        start -= static_cast<std::int64_t>(characterTime * 1e9);
    // A first event at 400,000 ns less a character time of 1 ms would start at -600,000; the
    // region starts at 0 instead.
    return std::make_pair(std::max<std::int64_t>(start, 0), static_cast<std::int64_t>(tail.LastEvent().Timestamp()));
}

} // namespace qvx::protocol
