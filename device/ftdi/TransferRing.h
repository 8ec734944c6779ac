#pragma once

#include "device/ftdi/FtdiApi.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace qvx::device::ftdi {

// How a bulk-in transfer ended.
enum class TransferStatus { Completed, TimedOut, Cancelled, Stall, NoDevice, Overflow, Error };

// What the ring needs of the USB layer: one transfer per slot, each with a
// buffer of its own that the completion hands back.
class TransferSource {
public:
    virtual ~TransferSource() = default;
    // Starts the slot's transfer for `bytes`; false when the device refuses it.
    virtual bool Submit(size_t slot, size_t bytes) = 0;
    // Asks the slot's transfer to end early; its completion (Cancelled, or
    // whatever it ended with first) may come at once or later, on any thread.
    virtual void Cancel(size_t slot) = 0;
};

// The receive side of a real FTDI device: several bulk-in transfers kept in
// flight, each submitted again as soon as it completes, their payload (the
// modem-status bytes removed) in a bounded buffer that the reader takes from
// without waiting. Room for a whole transfer is set aside before each
// submission, so nothing received is ever dropped: when the reader falls
// behind, completed transfers wait until it has made room, and the chip holds
// further data back.
//
// A failed transfer (stall, unplugged device, USB error) stops the ring; the
// bytes received before it are still read, then every call reports the error.
// Completions may arrive on any thread; all members are thread-safe.
class TransferRing {
public:
    struct Layout {
        size_t slots = 8;
        size_t transferBytes = 16384;
        size_t packetSize = 512;
        size_t capacity = 4u << 20; // bytes the buffer holds
    };

    TransferRing(TransferSource& source, const Layout& layout);
    TransferRing(const TransferRing&) = delete;
    TransferRing& operator=(const TransferRing&) = delete;

    // Submits every slot; false when the device refused one.
    bool Start();
    // Cancels every transfer in flight and waits for each completion; false
    // when some did not come within the timeout (their buffers must then be
    // kept, the source may still write into them).
    bool Stop(std::chrono::milliseconds timeout);

    // A transfer ended: `length` bytes were received into `data` (rewritten in
    // place). Called by the source.
    void OnComplete(size_t slot, TransferStatus status, uint8_t* data, size_t length);

    FT_STATUS QueueStatus(uint32_t& received);
    // QueueStatus as soon as payload waits (or the ring failed), at
    // the latest after `timeout`. A completion that brings only modem status
    // (the chip's latency timer on a quiet line) does not end the wait.
    FT_STATUS WaitQueueStatus(std::chrono::milliseconds timeout, uint32_t& received);
    FT_STATUS Read(void* out, uint32_t n, uint32_t& got);
    // Empties the buffer (bytes still in flight arrive later).
    void Purge();
    // The size of later transfers: whole packets, at least one.
    void SetTransferBytes(size_t bytes);

    bool Failed() const;
    size_t InFlight() const;
    size_t Buffered() const;

private:
    enum class Slot { Idle, InFlight, Waiting };
    struct Submission {
        size_t slot;
        size_t bytes;
    };

    // Marks what may be submitted now; the caller submits outside the lock.
    void TakeSubmittable(std::vector<Submission>& out);
    void SubmitAll(const std::vector<Submission>& submissions);
    size_t Room() const { return capacity_ - size_ - reserved_; }
    void Append(const uint8_t* data, size_t n);

    TransferSource& source_;
    const size_t packetSize_;
    const size_t capacity_;

    mutable std::mutex mutex_;
    std::condition_variable settled_;
    std::condition_variable arrived_; // payload came, or the ring failed
    std::vector<Slot> slots_;
    std::vector<size_t> submitted_; // payload room set aside for each slot in flight
    size_t transferBytes_;
    size_t reserved_ = 0;
    size_t inFlight_ = 0;
    bool stopping_ = false;
    bool failed_ = false;

    std::unique_ptr<uint8_t[]> storage_; // not cleared: only what was written is read
    size_t head_ = 0;
    size_t size_ = 0;
};

} // namespace qvx::device::ftdi
