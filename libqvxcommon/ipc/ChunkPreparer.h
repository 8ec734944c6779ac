#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>

namespace qvx::ipc {

// Reserves disk space in a file, the whole range or nothing; false when the
// file system has no room. A file that ends before `to` keeps its size.
bool ReserveFileRange(int fd, std::uint64_t from, std::uint64_t to);

// Makes a record file ready ahead of its writer on a thread of its own: the
// chunks after the one being written are reserved on the disk and their pages
// taken in, so that the writer's appends find ready pages and nothing on the
// writer's path waits for the disk. The writer's own mapping is taken in here
// too, so its first write of a page costs no fault.
class ChunkPreparer {
public:
    static constexpr std::uint64_t kChunkBytes = 32u << 20;
    // Chunks kept ready beyond the one the writer is in: at the line rate a
    // chunk lasts about a third of a second, and a loaded machine needs up to
    // half a second to take one in.
    static constexpr std::uint64_t kAheadChunks = 3;

    // `fileBytes`: the file's size, the end of all preparing.
    ChunkPreparer(int fd, std::uint64_t fileBytes);
    ~ChunkPreparer();
    ChunkPreparer(const ChunkPreparer&) = delete;
    ChunkPreparer& operator=(const ChunkPreparer&) = delete;

    // The writer is at byte `position`: prepare up to kAheadChunks chunks beyond its chunk.
    void WriterAt(std::uint64_t position);
    // Bytes [0, Ready()) are reserved and their pages taken in.
    std::uint64_t Ready() const { return ready_.load(std::memory_order_acquire); }
    // A reservation failed (the disk is full, or the file shrank): preparing stopped.
    bool Failed() const { return failed_.load(std::memory_order_acquire); }
    // Blocks until Ready() >= bytes or preparing failed; for tests and the first chunk.
    bool WaitReady(std::uint64_t bytes);

    // The writer's mapping of file bytes [offset, offset + bytes) (nullptr: none).
    // Its ready pages are taken in on this thread; the call waits at most for
    // one such take-in, never for the disk.
    void SetWriterMapping(void* address, std::uint64_t offset, std::size_t bytes);

private:
    void Run();
    bool PrepareChunk(std::uint64_t from, std::uint64_t to);
    void PopulateWriterMapping(std::uint64_t from, std::uint64_t to);

    const int fd_;
    const std::uint64_t fileBytes_;
    std::atomic<std::uint64_t> ready_{0};
    std::atomic<bool> failed_{false};

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable progress_;
    std::uint64_t wanted_ = 0;
    bool mappingChanged_ = false;
    bool stop_ = false;

    // Guards the writer's mapping against a move while this thread takes it in.
    std::mutex mappingMutex_;
    void* mapping_ = nullptr;
    std::uint64_t mappingOffset_ = 0;
    std::size_t mappingBytes_ = 0;

    std::thread thread_;
};

} // namespace qvx::ipc
