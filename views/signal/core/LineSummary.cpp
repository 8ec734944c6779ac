/*
 * Reduces the event array to one small summary per 8192 events, in steps that can stop inside a
 * block. Update gathers events in open_ and moves it to blocks_ once it is full. The size of
 * blocks_ and openRead_ together give the next event to read, so they have to change in step with
 * open_. A block is only read once the array holds all of it.
 */
#include "views/signal/core/LineSummary.h"

#include <algorithm>
#include <stdexcept>

namespace qvx::app::signal {

using qvx::common::LogEvent;

void LineSummary::Clear()
{
    blocks_.clear();
    blocks_.shrink_to_fit();
    open_ = BlockSummary{};
    openRead_ = 0;
}

bool LineSummary::Update(qvx::ipc::SharedArray<LogEvent>& events, std::uint64_t budget)
{
    const std::uint32_t count = events.Count();
    std::uint64_t next = static_cast<std::uint64_t>(blocks_.size()) * kBlockEvents + openRead_;
    if (count < next) {
        Clear();
        next = 0;
    }
    try {
        while (budget > 0 && next + (kBlockEvents - openRead_) <= count) {
            // The events of one window of the array are contiguous.
            const LogEvent* run = events.At(static_cast<std::uint32_t>(next));
            // Capping the budget at count keeps the sum from overflowing when the caller passes a
            // huge budget.
            const std::uint64_t runEnd = std::min<std::uint64_t>(
                {events.WindowEnd(), next + (kBlockEvents - openRead_), next + std::min<std::uint64_t>(budget, count)});
            for (std::uint64_t i = next; i < runEnd; ++i, ++run) {
                const std::uint8_t valid = run->ValidState();
                const std::uint8_t logic = run->LogicState();
                const std::int64_t time = static_cast<std::int64_t>(run->Timestamp());
                // The first event sets the time whatever its value. Equal times leave the block
                // ordered.
                if (openRead_ == 0 || time > open_.latestTime)
                    open_.latestTime = time;
                else if (time < open_.latestTime)
                    open_.ordered = 0;
                if (run->Type() == qvx::common::EventDataA && open_.firstDataA == BlockSummary::kNone)
                    open_.firstDataA = static_cast<std::uint16_t>(openRead_);
                else if (run->Type() == qvx::common::EventDataB && open_.firstDataB == BlockSummary::kNone)
                    open_.firstDataB = static_cast<std::uint16_t>(openRead_);
                open_.setLines |= valid & logic;
                open_.clearLines |= valid & static_cast<std::uint8_t>(~logic);
                open_.idleLines |= static_cast<std::uint8_t>(~valid);
                open_.endValid = valid;
                open_.endLogic = logic;
                ++openRead_;
            }
            budget -= runEnd - next;
            next = runEnd;
            if (openRead_ == kBlockEvents) {
                blocks_.push_back(open_);
                open_ = BlockSummary{};
                openRead_ = 0;
            }
        }
    } catch (const std::out_of_range&) {
        // The array went away under the walk; the next call sees it shrunk.
        return false;
    }
    // With 20000 events, blocks 0 and 1 end at 16384 and a third would need 24576, so this is true
    // although 3616 events are still unread.
    return next + (kBlockEvents - openRead_) > count;
}

} // namespace qvx::app::signal
