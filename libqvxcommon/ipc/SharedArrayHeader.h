#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

namespace qvx::ipc {

// The event array's named count object, as every process sees it. Its first
// four bytes are the count, as they always were; behind them the writer says
// where the items lie: its own record file from byte 0, or another file (a
// record file opened where it lies, items behind its header). A reader that
// finds an object of four bytes only (an older writer) reads the own file
// from byte 0.
//
// The place changes under a sequence number: odd while the writer rewrites
// it, even and one higher per change once it is done. A reader takes a copy
// whose number was even and the same before and after.
struct SharedArrayHeader {
    static constexpr std::size_t kMaxPathBytes = 4096;

    std::uint32_t count;
    std::uint32_t sequence;
    // Byte offset of item 0 in the file the items lie in.
    std::uint64_t itemOffset;
    // That file, when it is not the array's own: its identity, so that a
    // reader maps the very file the writer means, and its path.
    std::uint64_t device;
    std::uint64_t inode;
    std::uint32_t pathBytes; // 0: the array's own file
    // The writer's process and its descriptor of that file: a reader of the
    // same user reaches the file through it when its path has gone or names
    // another file now (saved over, renamed).
    std::uint32_t writerPid;
    std::int32_t writerFd;
    std::uint32_t unused;
    char path[kMaxPathBytes];
};

static_assert(offsetof(SharedArrayHeader, count) == 0);
static_assert(offsetof(SharedArrayHeader, sequence) == 4);
static_assert(offsetof(SharedArrayHeader, itemOffset) == 8);
static_assert(offsetof(SharedArrayHeader, device) == 16);
static_assert(offsetof(SharedArrayHeader, inode) == 24);
static_assert(offsetof(SharedArrayHeader, pathBytes) == 32);
static_assert(offsetof(SharedArrayHeader, writerPid) == 36);
static_assert(offsetof(SharedArrayHeader, writerFd) == 40);
static_assert(offsetof(SharedArrayHeader, path) == 48);
static_assert(sizeof(SharedArrayHeader) == 48 + SharedArrayHeader::kMaxPathBytes);

// Where the items lie, as a reader copied it out of the header.
struct ItemPlace {
    std::uint64_t itemOffset = 0;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::string path; // empty: the array's own file
    std::uint32_t writerPid = 0;
    std::int32_t writerFd = -1;

    bool IsOwnFile() const { return path.empty(); }
};

// The sequence number now (a reader compares it with the one of its copy).
inline std::uint32_t HeaderSequence(SharedArrayHeader& header)
{
    return std::atomic_ref<std::uint32_t>(header.sequence).load(std::memory_order_acquire);
}

// Writer: publishes a new place (count untouched).
void WriteItemPlace(SharedArrayHeader& header, const ItemPlace& place);

// Reader: a consistent copy and its sequence number; false while the writer
// is in the middle of a change (try again).
bool ReadItemPlace(SharedArrayHeader& header, ItemPlace& place, std::uint32_t& sequence);

} // namespace qvx::ipc
