#include "views/protocol/view/TelegramIndex.h"

#include "views/protocol/core/EventSource.h"

#include <algorithm>

namespace qvx::protocol {

void TelegramIndex::Clear()
{
    byInput_[0].clear();
    byInput_[1].clear();
    pending_.clear();
    indexed_ = 0;
}

int TelegramIndex::InputOf(const Sequence& entry, EventSource& events)
{
    for (const std::int32_t position : {entry.first, entry.last}) {
        qvx::common::LogEvent e;
        if (position >= 0 && events.Read(static_cast<std::uint32_t>(position), e) && e.Type() <= 1)
            return e.Type();
    }
    return -1;
}

void TelegramIndex::Add(const SequenceList& list, std::uint32_t position, int input)
{
    std::deque<std::uint32_t>& positions = byInput_[input];
    const std::int32_t first = list.entries[position].first;
    if (positions.empty() || list.entries[positions.back()].first <= first) {
        positions.push_back(position);
        return;
    }
    // A telegram that starts before one opened earlier (the engine moved its range back).
    const auto at = std::upper_bound(positions.begin(), positions.end(), first,
                                     [&](std::int32_t f, std::uint32_t p) { return f < list.entries[p].first; });
    positions.insert(at, position);
}

void TelegramIndex::Sync(const SequenceList& list, EventSource& events)
{
    if (list.removals != removals_ || indexed_ > list.entries.size()) {
        Clear();
        removals_ = list.removals;
    }
    std::vector<std::uint32_t> waiting;
    waiting.swap(pending_);
    for (std::size_t i = indexed_; i < list.entries.size(); ++i)
        waiting.push_back(static_cast<std::uint32_t>(i));
    indexed_ = list.entries.size();
    for (const std::uint32_t position : waiting) {
        const int input = InputOf(list.entries[position], events);
        if (input < 0)
            pending_.push_back(position);
        else
            Add(list, position, input);
    }
}

std::optional<std::size_t> TelegramIndex::Find(const SequenceList& list, int input, std::int64_t number) const
{
    if (input < 0 || input > 1)
        return std::nullopt;
    const std::deque<std::uint32_t>& positions = byInput_[input];
    // The last telegram of the input that starts at or before the event.
    auto after = std::upper_bound(positions.begin(), positions.end(), number, [&](std::int64_t n, std::uint32_t p) {
        return p < list.entries.size() && n < list.entries[p].first;
    });
    while (after != positions.begin()) {
        --after;
        if (*after >= list.entries.size())
            continue;
        const Sequence& entry = list.entries[*after];
        if (entry.first <= number && number <= entry.last)
            return *after;
        if (entry.first < number)
            break;
    }
    return std::nullopt;
}

} // namespace qvx::protocol
