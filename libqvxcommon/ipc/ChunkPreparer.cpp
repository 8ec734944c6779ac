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

namespace {

// Pages are taken in and windows taken down in pieces: the kernel's lock of
// the process's mappings is held for one piece at a time, so that no other
// thread of the writer's process waits long for it, and a window the writer
// leaves meanwhile is left alone soon.
constexpr std::uint64_t kPieceBytes = 2u << 20;

} // namespace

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
    for (const Window& window : leaving_)
        Unmap(window);
    Unmap(next_.window);
    Unmap(current_.window);
}

void ChunkPreparer::WriterAt(std::uint64_t position)
{
    Want(position, true);
}

void ChunkPreparer::Want(std::uint64_t position, bool writerIsThere)
{
    const std::uint64_t target = std::min(fileBytes_, (position / kChunkBytes + 1 + kAheadChunks) * kChunkBytes);
    {
        std::lock_guard lock(mutex_);
        const bool movedOn = writerIsThere && position / kChunkBytes > writerAt_ / kChunkBytes;
        if (writerIsThere)
            writerAt_ = std::max(writerAt_, position);
        if (target <= wanted_ && !movedOn)
            return;
        wanted_ = std::max(wanted_, target);
    }
    wake_.notify_one();
}

bool ChunkPreparer::WaitReady(std::uint64_t bytes)
{
    bytes = std::min(bytes, fileBytes_);
    Want(bytes > 0 ? bytes - 1 : 0, false);
    std::unique_lock lock(mutex_);
    progress_.wait(lock, [&] {
        return stop_ ||
            ((Ready() >= bytes || Failed()) && windowsDone_ == windowRequests_ && !dropping_ &&
             droppedFor_ == writerAt_ / kChunkBytes);
    });
    return Ready() >= bytes;
}

void ChunkPreparer::Restart()
{
    std::unique_lock lock(mutex_);
    writerAt_ = 0;
    droppedFor_ = 0;
    // Waits for a drop under way; the thread touches the marks only under the lock.
    progress_.wait(lock, [&] { return stop_ || !dropping_; });
    const std::uint64_t dropped = dropped_.load(std::memory_order_relaxed);
    if (dropped > 0) {
        // Reserved still, but unwritten: the writer's faults find zeros, not the old record on the disk.
        if (fallocate(fd_, FALLOC_FL_ZERO_RANGE | FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(dropped)) != 0)
            posix_fadvise(fd_, 0, static_cast<off_t>(dropped), POSIX_FADV_DONTNEED); // a hint only
    }
    dropped_.store(0, std::memory_order_release);
    flushed_ = 0;
}

void* ChunkPreparer::TakeNextWindow(std::uint64_t offset, std::size_t bytes)
{
    void* address = nullptr;
    {
        std::lock_guard lock(mutex_);
        if (next_.window.address == nullptr || next_.window.offset != offset || next_.window.bytes != bytes)
            return nullptr;
        if (current_.window.address != nullptr)
            leaving_.push_back(current_.window);
        current_ = next_;
        next_ = HeldWindow{};
        nextBytes_ = 0; // until the writer says where it goes on to
        address = current_.window.address;
        ++windowRequests_;
    }
    wake_.notify_one();
    return address;
}

void ChunkPreparer::SetWriterWindow(const Window& current, std::uint64_t nextOffset, std::size_t nextBytes)
{
    if (current.address == nullptr)
        nextBytes = 0;
    {
        std::lock_guard lock(mutex_);
        if (current_.window.address != current.address) {
            if (current_.window.address != nullptr)
                leaving_.push_back(current_.window);
            current_ = HeldWindow{current, current.offset};
        }
        if (next_.window.address != nullptr && (next_.window.offset != nextOffset || next_.window.bytes != nextBytes)) {
            leaving_.push_back(next_.window);
            next_ = HeldWindow{};
        }
        nextOffset_ = nextOffset;
        nextBytes_ = nextBytes;
        ++windowRequests_;
    }
    wake_.notify_one();
}

void ChunkPreparer::Run()
{
    for (;;) {
        std::uint64_t from = 0;
        std::uint64_t to = 0;
        std::uint64_t requests = 0;
        bool windowWork = false;
        bool mapNext = false;
        std::uint64_t nextOffset = 0;
        std::size_t nextBytes = 0;
        std::vector<Window> leaving;
        std::uint64_t dropAt = 0;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] {
                return stop_ || windowsDone_ != windowRequests_ || (!Failed() && wanted_ > Ready()) ||
                    writerAt_ / kChunkBytes > droppedFor_;
            });
            if (stop_)
                return;
            if (writerAt_ / kChunkBytes > droppedFor_) {
                droppedFor_ = writerAt_ / kChunkBytes;
                dropAt = writerAt_;
                dropping_ = true;
            }
            requests = windowRequests_;
            windowWork = windowsDone_ != requests;
            leaving.swap(leaving_);
            mapNext = windowWork && nextBytes_ > 0 && next_.window.address == nullptr;
            nextOffset = nextOffset_;
            nextBytes = nextBytes_;
            from = Ready();
            if (!Failed() && wanted_ > from)
                to = std::min({fileBytes_, wanted_, from + kChunkBytes});
        }
        if (windowWork) {
            // The next window first: the writer may be about to move on into
            // it; then the old ones, so that memory stays flat.
            if (mapNext)
                MapNextWindow(nextOffset, nextBytes);
            for (const Window& window : leaving)
                Unmap(window);
            TakeInWindows(from);
            {
                std::lock_guard lock(mutex_);
                windowsDone_ = requests;
            }
            progress_.notify_all();
        }
        if (to > from) {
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
        // After the chunk ahead: a slow disk may keep the drop waiting.
        if (dropAt > 0) {
            DropBehind(dropAt);
            {
                std::lock_guard lock(mutex_);
                dropping_ = false;
            }
            progress_.notify_all();
        }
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
    // cache whether or not a window of the writer's covers them yet.
    const std::uint64_t aligned = from - from % PageBytes();
    const std::size_t bytes = static_cast<std::size_t>(to - aligned);
    void* own = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, static_cast<off_t>(aligned));
    if (own != MAP_FAILED) {
        madvise(own, bytes, kPopulateWrite); // a hint: failure costs only speed
        munmap(own, bytes);
    }
    TakeInWindows(to);
    return true;
}

void ChunkPreparer::DropBehind(std::uint64_t writerAt)
{
    // Whole chunks, the newest finished one kept.
    const std::uint64_t chunk = writerAt / kChunkBytes;
    const std::uint64_t finished = chunk >= 2 ? (chunk - 1) * kChunkBytes : 0;
    // What was sent to the disk a round ago is written by now (waited for
    // here if not, off the writer's path): its pages go.
    const std::uint64_t written = std::min(flushed_, finished);
    const std::uint64_t from = dropped_.load(std::memory_order_relaxed);
    if (written > from) {
        const auto offset = static_cast<off_t>(from);
        const auto length = static_cast<off_t>(written - from);
        sync_file_range(fd_, offset, length,
                        SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER);
        // Mapped pages stay in the cache: the writer's windows let go of them first.
        for (HeldWindow ChunkPreparer::*held : {&ChunkPreparer::current_, &ChunkPreparer::next_}) {
            Window window;
            {
                std::lock_guard lock(mutex_);
                window = (this->*held).window;
            }
            // Still mapped even when the writer has left it: only this thread unmaps.
            const std::uint64_t begin = std::max(from, window.offset);
            const std::uint64_t end = std::min(written, window.offset + window.bytes);
            if (window.address != nullptr && begin < end)
                madvise(static_cast<char*>(window.address) + (begin - window.offset),
                        static_cast<std::size_t>(end - begin), MADV_DONTNEED);
        }
        posix_fadvise(fd_, offset, length, POSIX_FADV_DONTNEED);
        dropped_.store(written, std::memory_order_release);
    }
    // The chunks finished since: on their way to the disk now, dropped next round.
    if (finished > flushed_) {
        sync_file_range(fd_, static_cast<off_t>(flushed_), static_cast<off_t>(finished - flushed_),
                        SYNC_FILE_RANGE_WRITE);
        flushed_ = finished;
    }
}

void ChunkPreparer::MapNextWindow(std::uint64_t offset, std::size_t bytes)
{
    void* address = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, static_cast<off_t>(offset));
    if (address == MAP_FAILED)
        return; // the writer maps the window itself when it gets there
    madvise(address, bytes, MADV_RANDOM); // the writer's: written, never read ahead (a hint)
    const Window made{address, offset, bytes};
    {
        std::lock_guard lock(mutex_);
        if (next_.window.address == nullptr && nextOffset_ == offset && nextBytes_ == bytes) {
            next_ = HeldWindow{made, offset};
            return;
        }
    }
    Unmap(made); // the writer went elsewhere meanwhile
}

void ChunkPreparer::TakeInWindows(std::uint64_t ready)
{
    for (HeldWindow ChunkPreparer::*held : {&ChunkPreparer::current_, &ChunkPreparer::next_}) {
        for (;;) {
            Window window;
            std::uint64_t from = 0;
            std::uint64_t end = 0;
            {
                std::lock_guard lock(mutex_);
                const HeldWindow& h = this->*held;
                window = h.window;
                from = std::max(h.takenIn, window.offset);
                end = std::min({ready, from + kPieceBytes, window.offset + window.bytes});
            }
            if (window.address == nullptr || from >= end)
                break;
            // Still mapped even when the writer has left it: only this thread unmaps.
            const std::uint64_t first = from - from % PageBytes();
            madvise(static_cast<char*>(window.address) + (first - window.offset), static_cast<std::size_t>(end - first),
                    kPopulateWrite); // a hint: failure costs only speed (or the file shrank)
            std::lock_guard lock(mutex_);
            HeldWindow& h = this->*held;
            if (h.window.address == window.address && h.window.offset == window.offset)
                h.takenIn = std::max(h.takenIn, end);
        }
    }
}

void ChunkPreparer::Unmap(const Window& window)
{
    if (window.address == nullptr)
        return;
    msync(window.address, window.bytes, MS_ASYNC);
    // The pages go piece by piece (they stay in the file), then the empty mapping.
    for (std::size_t done = 0; done < window.bytes; done += kPieceBytes)
        madvise(static_cast<char*>(window.address) + done, std::min<std::size_t>(kPieceBytes, window.bytes - done),
                MADV_DONTNEED);
    munmap(window.address, window.bytes);
}

} // namespace qvx::ipc
