#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace qvx::ipc {

// Reserves disk space in a file, the whole range or nothing; false when the
// file system has no room. A file that ends before `to` keeps its size.
bool ReserveFileRange(int fd, std::uint64_t from, std::uint64_t to);

// Makes a record file ready ahead of its writer on a thread of its own: the
// chunks after the one being written are reserved on the disk and their pages
// taken in, so that the writer's appends find ready pages and nothing on the
// writer's path waits for the disk.
//
// Behind the writer the pages it has finished with are written to the disk
// and dropped from the page cache, chunk by chunk: a long recording at the
// line rate would otherwise fill the memory with the record's pages, and the
// machine would then reclaim memory, and throttle writers of dirty pages,
// under the writer. The newest finished chunk stays, for views that follow
// the recording.
//
// The writer's windows are mapped and unmapped here too: the window after the
// writer's is mapped ahead of time and its ready pages taken in, so that
// moving on into it is a swap of pointers, and a window the writer leaves is
// unmapped here (taking down a window of touched pages costs tens of
// milliseconds on a busy machine). A window handed over belongs to this
// object from then on.
class ChunkPreparer {
public:
    static constexpr std::uint64_t kChunkBytes = 32u << 20;
    // Chunks kept ready beyond the one the writer is in: at the line rate a
    // chunk lasts about a third of a second, and a loaded machine needs up to
    // half a second to take one in.
    static constexpr std::uint64_t kAheadChunks = 3;

    // A mapping of the file's bytes [offset, offset + bytes).
    struct Window {
        void* address = nullptr;
        std::uint64_t offset = 0;
        std::size_t bytes = 0;
    };

    // `fileBytes`: the file's size, the end of all preparing.
    ChunkPreparer(int fd, std::uint64_t fileBytes);
    // Unmaps every window it holds.
    ~ChunkPreparer();
    ChunkPreparer(const ChunkPreparer&) = delete;
    ChunkPreparer& operator=(const ChunkPreparer&) = delete;

    // The writer is at byte `position`: prepare up to kAheadChunks chunks beyond its chunk.
    void WriterAt(std::uint64_t position);
    // Bytes [0, Ready()) are reserved and their pages taken in.
    std::uint64_t Ready() const { return ready_.load(std::memory_order_acquire); }
    // Bytes [0, Dropped()) behind the writer are written and out of the page cache.
    std::uint64_t Dropped() const { return dropped_.load(std::memory_order_acquire); }
    // The writer starts again at the file's start (a new record): the pages
    // written and dropped are turned back into reserved space that reads as
    // zeros, so that writing them again reads nothing from the disk.
    void Restart();
    // A reservation failed (the disk is full, or the file shrank): preparing stopped.
    bool Failed() const { return failed_.load(std::memory_order_acquire); }
    // Blocks until Ready() >= bytes or preparing failed, and what the writer
    // asked of its windows is done (the next one mapped, the old ones gone)
    // and the pages behind it are dealt with; for tests and the first chunk.
    bool WaitReady(std::uint64_t bytes);

    // The writer's next window when it was mapped here ahead as the file's
    // bytes [offset, offset + bytes): it is the writer's window now and the
    // one before goes. nullptr when there is none such yet: the writer maps
    // the window itself. Never waits for more than a few stores.
    void* TakeNextWindow(std::uint64_t offset, std::size_t bytes);
    // The writer writes in `current` now (its own mapping, handed over here,
    // or the one TakeNextWindow gave it) and moves on to the file's bytes
    // [nextOffset, nextOffset + nextBytes) after it (0 bytes: nowhere), which
    // are mapped here ahead. Ready pages of both are taken in here; every
    // other window of the writer goes. An empty `current`: the writer has no
    // window any more, and all of them go. Never waits for more than a few stores.
    void SetWriterWindow(const Window& current, std::uint64_t nextOffset, std::size_t nextBytes);

private:
    // A window of the writer's and how far its pages are taken in (a file offset).
    struct HeldWindow {
        Window window;
        std::uint64_t takenIn = 0;
    };

    // Prepares up to kAheadChunks chunks beyond the chunk of `position`;
    // `writerIsThere`: the writer is there (and done with what lies behind).
    void Want(std::uint64_t position, bool writerIsThere);
    void Run();
    bool PrepareChunk(std::uint64_t from, std::uint64_t to);
    // Writes back and drops what lies a chunk behind the writer's chunk.
    void DropBehind(std::uint64_t writerAt);
    // Takes in the pages of the writer's windows up to file byte `ready`.
    void TakeInWindows(std::uint64_t ready);
    void MapNextWindow(std::uint64_t offset, std::size_t bytes);
    static void Unmap(const Window& window);

    const int fd_;
    const std::uint64_t fileBytes_;
    std::atomic<std::uint64_t> ready_{0};
    std::atomic<bool> failed_{false};
    std::atomic<std::uint64_t> dropped_{0};
    // Bytes [0, flushed_) are on their way to the disk (this thread's while
    // it drops, else under mutex_).
    std::uint64_t flushed_ = 0;

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable progress_;
    std::uint64_t wanted_ = 0;
    std::uint64_t writerAt_ = 0; // where the writer said it is
    std::uint64_t droppedFor_ = 0; // the writer's chunk the last drop was for
    bool dropping_ = false; // DropBehind is under way
    bool stop_ = false;

    // The writer's windows (under mutex_); only this thread unmaps them, so
    // it takes their pages in without holding the lock.
    HeldWindow current_;
    HeldWindow next_;
    std::uint64_t nextOffset_ = 0; // the window wanted next (nextBytes_ 0: none)
    std::size_t nextBytes_ = 0;
    std::vector<Window> leaving_;
    // Changes of the windows asked for, and how many of them are done here.
    std::uint64_t windowRequests_ = 0;
    std::uint64_t windowsDone_ = 0;

    std::thread thread_;
};

} // namespace qvx::ipc
