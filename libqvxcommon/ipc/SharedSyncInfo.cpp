/*
 * Passes a time between processes through shared memory: a sender calls SetTime and then Publish,
 * and a receiver polls HasForeignUpdate before it reads the time.
 */
#include "libqvxcommon/ipc/SharedSyncInfo.h"

#include <atomic>

namespace qvx::ipc {

void SharedSyncInfo::SetTime(const std::int64_t& value)
{
    std::atomic_ref<std::int64_t>(time).store(value, std::memory_order_relaxed);
}

void SharedSyncInfo::Publish(std::uint32_t pid)
{
    std::atomic_ref<std::uint32_t>(processId).store(pid, std::memory_order_relaxed);
    // Release: a reader that sees the new counter sees the time and the sender.
    std::atomic_ref<std::uint32_t>(counter).fetch_add(1, std::memory_order_release);
}

bool SharedSyncInfo::HasForeignUpdate(std::uint32_t& cached, std::uint32_t ownPid) const
{
    auto& self = const_cast<SharedSyncInfo&>(*this);
    const std::uint32_t now = std::atomic_ref<std::uint32_t>(self.counter).load(std::memory_order_acquire);
    const std::uint32_t sender = std::atomic_ref<std::uint32_t>(self.processId).load(std::memory_order_relaxed);
    // Zero is the count of a cleared block, so a reader that had cached 5 reports no update when a
    // writer resets the block.
    const bool foreign = sender != ownPid && now != 0 && now != cached;
    cached = now;
    return foreign;
}

} // namespace qvx::ipc
