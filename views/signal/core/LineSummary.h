#pragma once
// A small summary of every 8192 events of the record, kept as the record
// grows, so that a picture over many events per column reads a block's
// summary instead of its events: which levels each line took in the block,
// the state after it, its latest time, whether its times only go forward and
// where its first character of each input lies. 24 bytes per block: about 3
// bytes per thousand events.
//
//   LineSummary summary;
//   summary.Update(events, 4'000'000);   // each cycle, a bounded step
//   if (const BlockSummary* b = summary.Block(i / LineSummary::kBlockEvents)) ...

#include "libqvxcommon/core/LogEvent.h"
#include "libqvxcommon/ipc/SharedArray.h"

#include <cstdint>
#include <vector>

namespace qvx::app::signal {

struct BlockSummary {
    static constexpr std::uint16_t kNone = 0xFFFF;

    std::int64_t latestTime = 0; // the latest event time in the block
    std::uint16_t firstDataA = kNone; // offset of the block's first character of A
    std::uint16_t firstDataB = kNone;
    std::uint8_t setLines = 0; // lines driven with their logic bit set somewhere in the block
    std::uint8_t clearLines = 0; // ... driven with the bit clear
    std::uint8_t idleLines = 0; // ... not driven
    std::uint8_t endValid = 0; // the line state after the block
    std::uint8_t endLogic = 0;
    std::uint8_t ordered = 1; // 1 when no event of the block is older than one before it
};
static_assert(sizeof(BlockSummary) == 24);

class LineSummary {
public:
    static constexpr std::uint32_t kBlockEvents = 8192;

    // Summarises whole blocks from where the last call stopped, reading at
    // most `budget` events; true when every whole block of the array is done.
    // An array that shrank (a new record) starts the summary again.
    bool Update(qvx::ipc::SharedArray<qvx::common::LogEvent>& events, std::uint64_t budget);
    void Clear();

    // The summary of block b, or null while it is not done.
    const BlockSummary* Block(std::uint32_t b) const { return b < blocks_.size() ? &blocks_[b] : nullptr; }
    std::uint32_t BlockCount() const { return static_cast<std::uint32_t>(blocks_.size()); }
    // Events summarised so far, the open block's included.
    std::uint64_t Summarised() const { return static_cast<std::uint64_t>(blocks_.size()) * kBlockEvents + openRead_; }
    std::size_t MemoryBytes() const { return blocks_.capacity() * sizeof(BlockSummary); }

private:
    std::vector<BlockSummary> blocks_;
    BlockSummary open_; // the block being read
    std::uint32_t openRead_ = 0; // events of it read so far
};

} // namespace qvx::app::signal
