#include "libqvxcommon/ipc/ChunkPreparer.h"

#include "libqvxcommon/ipc/PageAdvice.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

namespace qvx::ipc {

bool ReserveFileRange(int fd, std::uint64_t from, std::uint64_t to)
{
    if (to <= from)
        return true;
    const off_t offset = static_cast<off_t>(from);
    const off_t length = static_cast<off_t>(to - from);
    // Keeping the size: a file that shrank under its writer is not grown
    // again behind a hole that would read as empty events.
    if (fallocate(fd, FALLOC_FL_KEEP_SIZE, offset, length) == 0)
        return true;
    if (errno != EOPNOTSUPP && errno != ENOSYS)
        return false;
    struct stat info {};
    if (fstat(fd, &info) != 0 || static_cast<std::uint64_t>(info.st_size) < to)
        return false;
    return posix_fallocate(fd, offset, length) == 0;
}

ChunkPreparer::ChunkPreparer(int fd, std::uint64_t fileBytes) : fd_(fd), fileBytes_(fileBytes)
{
    thread_ = std::thread([this] { Run(); });
}

ChunkPreparer::~ChunkPreparer()
{
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    progress_.notify_all();
    thread_.join();
}

void ChunkPreparer::WriterAt(std::uint64_t position)
{
    const std::uint64_t target = std::min(fileBytes_, (position / kChunkBytes + 1 + kAheadChunks) * kChunkBytes);
    {
        std::lock_guard lock(mutex_);
        if (target <= wanted_)
            return;
        wanted_ = target;
    }
    wake_.notify_one();
}

bool ChunkPreparer::WaitReady(std::uint64_t bytes)
{
    bytes = std::min(bytes, fileBytes_);
    WriterAt(bytes > 0 ? bytes - 1 : 0);
    std::unique_lock lock(mutex_);
    progress_.wait(lock, [&] { return Ready() >= bytes || Failed() || stop_; });
    return Ready() >= bytes;
}

void ChunkPreparer::SetWriterMapping(void* address, std::uint64_t offset, std::size_t bytes)
{
    {
        std::lock_guard lock(mappingMutex_);
        mapping_ = address;
        mappingOffset_ = offset;
        mappingBytes_ = address != nullptr ? bytes : 0;
    }
    if (address == nullptr)
        return;
    {
        std::lock_guard lock(mutex_);
        mappingChanged_ = true;
    }
    wake_.notify_one();
}

void ChunkPreparer::Run()
{
    for (;;) {
        std::uint64_t from = 0;
        std::uint64_t to = 0;
        bool takeInMapping = false;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return stop_ || mappingChanged_ || (!Failed() && wanted_ > Ready()); });
            if (stop_)
                return;
            takeInMapping = mappingChanged_;
            mappingChanged_ = false;
            from = Ready();
            if (!Failed() && wanted_ > from)
                to = std::min({fileBytes_, wanted_, from + kChunkBytes});
        }
        if (takeInMapping)
            PopulateWriterMapping(0, from);
        if (to <= from)
            continue;
        const bool prepared = PrepareChunk(from, to);
        {
            std::lock_guard lock(mutex_);
            if (prepared)
                ready_.store(to, std::memory_order_release);
            else
                failed_.store(true, std::memory_order_release);
        }
        progress_.notify_all();
    }
}

bool ChunkPreparer::PrepareChunk(std::uint64_t from, std::uint64_t to)
{
    struct stat info {};
    if (fstat(fd_, &info) != 0 || static_cast<std::uint64_t>(info.st_size) < to)
        return false; // the file shrank: nothing more to prepare
    if (!ReserveFileRange(fd_, from, to))
        return false;
    // Through a mapping of this thread's own: the pages come into the page
    // cache whether or not the writer has mapped them yet.
    const std::uint64_t aligned = from - from % PageBytes();
    const std::size_t bytes = static_cast<std::size_t>(to - aligned);
    void* own = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, static_cast<off_t>(aligned));
    if (own != MAP_FAILED) {
        madvise(own, bytes, kPopulateWrite); // a hint: failure costs only speed
        munmap(own, bytes);
    }
    PopulateWriterMapping(from, to);
    return true;
}

void ChunkPreparer::PopulateWriterMapping(std::uint64_t from, std::uint64_t to)
{
    // In pieces, so that a writer moving its window waits for one piece at most.
    constexpr std::uint64_t kPieceBytes = 2u << 20;
    from -= from % PageBytes();
    while (from < to) {
        std::lock_guard lock(mappingMutex_);
        if (mapping_ == nullptr)
            return;
        const std::uint64_t first = std::max(from, mappingOffset_);
        const std::uint64_t end = std::min({to, first + kPieceBytes, mappingOffset_ + mappingBytes_});
        if (first >= end)
            return;
        madvise(static_cast<char*>(mapping_) + (first - mappingOffset_), static_cast<std::size_t>(end - first),
                kPopulateWrite);
        from = end;
    }
}

} // namespace qvx::ipc
