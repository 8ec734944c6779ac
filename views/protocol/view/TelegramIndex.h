#pragma once
// Finding the telegram that holds an event: per input the list positions of its
// telegrams, kept sorted by their first event, so a lookup is a binary search and
// an event of one input never lands in a telegram of the other. It follows the list
// by what changed: appended entries are added, a removal the list logged moves the
// positions behind it (a few, since templates remove near the end).

#include "views/protocol/core/SequenceList.h"

#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

namespace qvx::protocol {

class EventSource;

class TelegramIndex {
public:
    // Brings the index up to the list: entries appended since the last call are
    // added (their input is the type of their first event), logged removals are
    // applied; a removal the list did not log (a clear) builds the index again.
    void Sync(const SequenceList& list, EventSource& events);
    void Clear();

    // The list position of the telegram of `input` whose range holds event number
    // `number`; none when no telegram of that input does.
    std::optional<std::size_t> Find(const SequenceList& list, int input, std::int64_t number) const;

    std::size_t Size() const { return byInput_[0].size() + byInput_[1].size(); }
    // How often Sync started over from the first entry (each a pass over the list).
    std::uint64_t Rebuilds() const { return rebuilds_; }

private:
    void Add(const SequenceList& list, std::uint32_t position, int input);
    // The list's removals since the last call; false when the log misses some or the
    // positions are out of order, so that only a new build is right.
    bool ApplyRemovals(const SequenceList& list);
    bool ApplyRemoval(const SequenceRemoval& removal);
    struct FirstEvents;
    static int InputOf(const Sequence& entry, FirstEvents& firsts);

    std::deque<std::uint32_t> byInput_[2]; // in blocks, as the list: growing never copies them
    // Entries whose first event could not be read yet (a range still -1).
    std::vector<std::uint32_t> pending_;
    std::size_t indexed_ = 0;
    // Per input: its positions ascend as its first events do (the common case), so
    // the positions behind a removal are the tail of the deque.
    bool ascending_[2] = {true, true};
    std::uint64_t removals_ = 0;
    std::uint64_t rebuilds_ = 0;
};

} // namespace qvx::protocol
