/*
 * Keeps, per input, list positions ordered by first event, and repairs them as the list changes.
 * Sync applies logged removals first, then files the entries that are new or were left pending,
 * reading their first events through FirstEvents; when the log cannot be followed it clears and
 * files the whole list again. Find only reads and takes the list as an argument, so Sync must have
 * run on that same list for its answers to be current.
 */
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
    ascending_[0] = ascending_[1] = true;
}

// The first events of the telegrams to add, read in spans: the list's new entries
// mostly lie close together, one after the other, and one read of many events costs
// less than the pages of the record taken in one by one.
struct TelegramIndex::FirstEvents {
    static constexpr std::uint32_t kSpan = 4096;
    EventSource& events;
    std::uint32_t count;
    std::uint32_t until; // no read goes past the last first event asked for
    std::vector<qvx::common::LogEvent> span;
    std::uint32_t spanFirst = 0;
    std::uint32_t spanCount = 0;

    FirstEvents(EventSource& source, std::uint32_t last) : events(source), count(source.Count()), until(last) {}

    bool Read(std::uint32_t position, qvx::common::LogEvent& e)
    {
        // The subtraction is unsigned, so one test covers both ends: with a span of 50 from 100,
        // position 99 wraps to a huge number and causes a new read. An empty span fails the test
        // for any position.
        if (position - spanFirst >= spanCount) {
            if (position >= count)
                return false;
            // With until 500 and position 450 the end is 501, so 51 events are read rather than a
            // full span.
            const std::uint32_t end = std::min(count, std::max(until, position) + 1);
            span.resize(kSpan);
            spanFirst = position;
            spanCount = events.ReadSpan(position, std::min(kSpan, end - position), span.data());
            // No span came back, so the event is tried alone; spanCount stays 0 and the next call
            // reads afresh.
            if (spanCount == 0)
                return events.Read(position, e);
        }
        e = span[position - spanFirst];
        return true;
    }
};

// Types 0 and 1 are the input numbers. If the first event gives neither, the last one decides; it
// is read directly so the span stays in place for the next entry. The result -1 makes Sync keep
// the entry pending.
int TelegramIndex::InputOf(const Sequence& entry, FirstEvents& firsts)
{
    qvx::common::LogEvent e;
    if (entry.first >= 0 && firsts.Read(static_cast<std::uint32_t>(entry.first), e) && e.Type() <= 1)
        return e.Type();
    if (entry.last >= 0 && firsts.events.Read(static_cast<std::uint32_t>(entry.last), e) && e.Type() <= 1)
        return e.Type();
    return -1;
}

void TelegramIndex::Add(const SequenceList& list, std::uint32_t position, int input)
{
    std::deque<std::uint32_t>& positions = byInput_[input];
    const std::int32_t first = list.entries[position].first;
    // Appending is the cheap, usual way; an equal first event also goes behind.
    if (positions.empty() || list.entries[positions.back()].first <= first) {
        positions.push_back(position);
        return;
    }
    // A telegram that starts before one opened earlier (the engine moved its range back).
    const auto at = std::upper_bound(positions.begin(), positions.end(), first,
                                     [&](std::int32_t f, std::uint32_t p) { return f < list.entries[p].first; });
    // Say positions 0 and 1 start at events 10 and 20, and position 2 starts at 15: it goes
    // between them, the order becomes 0, 2, 1, and the flag falls. It stays down until Clear, so
    // the next removal that reaches indexed entries forces a rebuild.
    if ((at != positions.begin() && *(at - 1) > position) || (at != positions.end() && *at < position))
        ascending_[input] = false;
    positions.insert(at, position);
}

bool TelegramIndex::ApplyRemoval(const SequenceRemoval& removal)
{
    const std::uint32_t from = removal.position;
    const std::uint32_t to = removal.position + removal.count; // first position kept
    if (from >= indexed_)
        return true; // only entries the index has not seen yet
    const auto move = [&](auto begin, auto end) {
        // Drops the removed positions, moves those behind them down; returns the new end.
        auto out = begin;
        // Works in place, as out never overtakes in. Removing 2 entries from position 3 turns 2,
        // 3, 4, 5, 6 into 2, 3, 4.
        for (auto in = begin; in != end; ++in) {
            if (*in >= to)
                *out++ = *in - removal.count;
            else if (*in < from)
                *out++ = *in;
        }
        return out;
    };
    for (int input = 0; input < 2; ++input) {
        // Input 0 may already be moved when input 1 fails here; that does no harm because Sync
        // clears the index on false.
        if (!ascending_[input])
            return false;
        std::deque<std::uint32_t>& positions = byInput_[input];
        auto tail = positions.end();
        // With ascending positions, those from the removal on form the tail, so the walk from the
        // back touches only them.
        while (tail != positions.begin() && *(tail - 1) >= from)
            --tail;
        positions.erase(move(tail, positions.end()), positions.end());
    }
    pending_.erase(move(pending_.begin(), pending_.end()), pending_.end());
    // Counts only removed entries that were indexed: with 10 indexed, removing positions 8 to 11
    // takes off 2, not 4.
    indexed_ -= std::min<std::size_t>(to, indexed_) - from;
    return true;
}

bool TelegramIndex::ApplyRemovals(const SequenceList& list)
{
    const std::deque<SequenceRemoval>& log = list.removed;
    // The log must end at the list's latest removal and reach back to the first one not applied
    // yet.
    if (log.empty() || log.back().number != list.removals || log.front().number > removals_ + 1)
        return false;
    // Takes the log's numbers as consecutive: with 5 applied and a log from 4 to 8, it starts at
    // index 2, which is number 6.
    for (auto at = log.begin() + static_cast<std::ptrdiff_t>(removals_ + 1 - log.front().number); at != log.end();
         ++at)
        if (!ApplyRemoval(*at))
            return false;
    return true;
}

void TelegramIndex::Sync(const SequenceList& list, EventSource& events)
{
    // Comes before the new entries are filed, because indexed_ and the stored positions must first
    // match the list as it is now.
    if (list.removals != removals_) {
        if (!ApplyRemovals(list) && indexed_ > 0) {
            Clear();
            ++rebuilds_;
        }
        removals_ = list.removals;
    }
    if (indexed_ > list.entries.size()) {
        Clear();
        ++rebuilds_;
    }
    // Emptying pending_ lets the loop below put back just those entries whose input is still
    // unknown.
    std::vector<std::uint32_t> waiting;
    waiting.swap(pending_);
    for (std::size_t i = indexed_; i < list.entries.size(); ++i)
        waiting.push_back(static_cast<std::uint32_t>(i));
    indexed_ = list.entries.size();
    std::uint32_t last = 0;
    // A first event of -1 counts as 0 here; the highest one bounds how far the spans read.
    for (const std::uint32_t position : waiting)
        last = std::max(last, static_cast<std::uint32_t>(std::max(list.entries[position].first, 0)));
    FirstEvents firsts(events, last);
    for (const std::uint32_t position : waiting) {
        const int input = InputOf(list.entries[position], firsts);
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
    // Steps back past stale positions and past telegrams that start exactly at the event but do
    // not hold it.
    while (after != positions.begin()) {
        --after;
        if (*after >= list.entries.size())
            continue;
        const Sequence& entry = list.entries[*after];
        if (entry.first <= number && number <= entry.last)
            return *after;
        // For event 25 and ranges 10-19, 20-24 and 30-39, the search lands on 20-24, which ends
        // too early, and stops without looking at 10-19.
        if (entry.first < number)
            break;
    }
    return std::nullopt;
}

} // namespace qvx::protocol
