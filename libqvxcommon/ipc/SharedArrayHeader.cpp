#include "libqvxcommon/ipc/SharedArrayHeader.h"

#include <algorithm>

namespace qvx::ipc {

namespace {

// Every field goes through atomic loads and stores: the reader may copy
// while the writer changes it (it then throws the copy away), which plain
// accesses would make a data race.
template <class T>
T Load(T& field)
{
    return std::atomic_ref<T>(field).load(std::memory_order_relaxed);
}

template <class T>
void Store(T& field, T value)
{
    std::atomic_ref<T>(field).store(value, std::memory_order_relaxed);
}

} // namespace

void WriteItemPlace(SharedArrayHeader& header, const ItemPlace& place)
{
    std::atomic_ref<std::uint32_t> sequence(header.sequence);
    const std::uint32_t before = sequence.load(std::memory_order_relaxed);
    const std::uint32_t stable = before + (before & 1u); // an odd number left by a killed writer
    sequence.store(stable + 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    const std::size_t bytes = std::min(place.path.size(), SharedArrayHeader::kMaxPathBytes);
    Store(header.itemOffset, place.itemOffset);
    Store(header.device, place.device);
    Store(header.inode, place.inode);
    Store(header.pathBytes, static_cast<std::uint32_t>(bytes));
    Store(header.writerPid, place.writerPid);
    Store(header.writerFd, place.writerFd);
    for (std::size_t i = 0; i < bytes; ++i)
        Store(header.path[i], place.path[i]);
    sequence.store(stable + 2, std::memory_order_release);
}

bool ReadItemPlace(SharedArrayHeader& header, ItemPlace& place, std::uint32_t& sequence)
{
    const std::uint32_t before = HeaderSequence(header);
    if ((before & 1u) != 0)
        return false;
    place.itemOffset = Load(header.itemOffset);
    place.device = Load(header.device);
    place.inode = Load(header.inode);
    place.writerPid = Load(header.writerPid);
    place.writerFd = Load(header.writerFd);
    const std::size_t bytes = std::min<std::size_t>(Load(header.pathBytes), SharedArrayHeader::kMaxPathBytes);
    place.path.resize(bytes);
    for (std::size_t i = 0; i < bytes; ++i)
        place.path[i] = Load(header.path[i]);
    std::atomic_thread_fence(std::memory_order_acquire);
    if (std::atomic_ref<std::uint32_t>(header.sequence).load(std::memory_order_relaxed) != before)
        return false;
    sequence = before;
    return true;
}

} // namespace qvx::ipc
