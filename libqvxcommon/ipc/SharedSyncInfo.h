#pragma once

#include "libqvxcommon/ipc/SharedType.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace qvx::ipc {

// The block through which the server instances of one user pass sync positions.
// A plain block: its constructor writes nothing; counters change atomically.
struct SharedSyncInfo {
    std::uint32_t counter; // +1 on each publication
    std::uint32_t processId; // of the publishing server
    std::int64_t time; // published time in nanoseconds

    SharedSyncInfo() noexcept {}

    void Clear() { std::memset(static_cast<void*>(this), 0, sizeof(*this)); }
    void SetTime(const std::int64_t& value);
    void Publish(std::uint32_t pid);
    // True when another process published since `cached`; cached := counter always.
    bool HasForeignUpdate(std::uint32_t& cached, std::uint32_t ownPid) const;
};

static_assert(sizeof(SharedSyncInfo) == 16);
static_assert(offsetof(SharedSyncInfo, counter) == 0);
static_assert(offsetof(SharedSyncInfo, processId) == 4);
static_assert(offsetof(SharedSyncInfo, time) == 8);

// Every server that opens the block (as its writer) resets it.
template <>
struct SharedValueTraits<SharedSyncInfo> {
    static SharedSyncInfo* Attach(void* address, int mode)
    {
        auto* info = new (address) SharedSyncInfo;
        if (mode == kSharedWriter)
            info->Clear();
        return info;
    }
};

} // namespace qvx::ipc
