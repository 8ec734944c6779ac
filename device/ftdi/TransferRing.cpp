/*
 * Keeps USB transfers running and passes their payload to a reader through a circular buffer.
 * TakeSubmittable, called with the mutex held, marks Waiting slots InFlight and reserves room for
 * them; SubmitAll then starts them with the mutex released. OnComplete turns a reservation into
 * buffered bytes and makes the slot Waiting again, while Read and Purge free space and restart
 * slots that lacked it. One mutex guards slots, counts and buffer.
 */
#include "device/ftdi/TransferRing.h"

#include "device/ftdi/UsbPackets.h"

#include <algorithm>
#include <cstring>

namespace qvx::device::ftdi {

namespace {

// A timed-out or cancelled transfer is an ordinary ending: its bytes are kept and the ring goes
// on.
bool IsFailure(TransferStatus status)
{
    return status != TransferStatus::Completed && status != TransferStatus::TimedOut &&
        status != TransferStatus::Cancelled;
}

} // namespace

// A packet size of at least 3 leaves payload in each full packet, and a capacity of at least 1
// keeps the modulo arithmetic defined.
TransferRing::TransferRing(TransferSource& source, const Layout& layout)
    : source_(source), packetSize_(std::max<size_t>(layout.packetSize, kModemStatusBytes + 1)),
      capacity_(std::max<size_t>(layout.capacity, 1)), slots_(layout.slots, Slot::Idle), submitted_(layout.slots, 0),
      transferBytes_(packetSize_), storage_(std::make_unique_for_overwrite<uint8_t[]>(capacity_))
{
    SetTransferBytes(layout.transferBytes);
}

// failed_ is not cleared here, so a ring that has failed submits nothing and returns false again.
bool TransferRing::Start()
{
    std::vector<Submission> ready;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = false;
        for (Slot& s : slots_)
            if (s == Slot::Idle)
                s = Slot::Waiting;
        TakeSubmittable(ready);
    }
    // The source may complete a transfer from within Submit, and OnComplete locks the same
    // non-recursive mutex.
    SubmitAll(ready);
    return !Failed();
}

bool TransferRing::Stop(std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::unique_lock<std::mutex> lock(mutex_);
    // Set before any cancel, so that a completion arriving meanwhile leaves its slot Idle instead
    // of submitting it again.
    stopping_ = true;
    for (Slot& s : slots_)
        if (s == Slot::Waiting)
            s = Slot::Idle;
    while (inFlight_ > 0) {
        std::vector<size_t> flying;
        for (size_t i = 0; i < slots_.size(); ++i)
            if (slots_[i] == Slot::InFlight)
                flying.push_back(i);
        // Cancel may run the completion at once, which needs this mutex.
        lock.unlock();
        // Asked again on every round: a cancel that met a transfer between
        // its completion and its next submission found nothing to cancel.
        for (size_t i : flying)
            source_.Cancel(i);
        lock.lock();
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline)
            return inFlight_ == 0;
        settled_.wait_for(lock,
                          std::min<std::chrono::steady_clock::duration>(deadline - now, std::chrono::milliseconds(100)),
                          [this] { return inFlight_ == 0; });
    }
    return true;
}

void TransferRing::OnComplete(size_t slot, TransferStatus status, uint8_t* data, size_t length)
{
    const size_t payload = data ? RemoveModemStatus(data, length, packetSize_, data) : 0;
    std::vector<Submission> ready;
    bool wake = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (slot >= slots_.size() || slots_[slot] != Slot::InFlight)
            return; // not ours to account for
        // The reservation is released and the payload appended under one lock, so no other slot
        // can claim the room in between.
        reserved_ -= submitted_[slot];
        submitted_[slot] = 0;
        --inFlight_;
        Append(data, payload);
        if (IsFailure(status))
            failed_ = true;
        wake = payload > 0 || failed_;
        slots_[slot] = stopping_ || failed_ ? Slot::Idle : Slot::Waiting;
        TakeSubmittable(ready);
    }
    settled_.notify_all();
    if (wake)
        arrived_.notify_all();
    SubmitAll(ready);
}

FT_STATUS TransferRing::QueueStatus(uint32_t& received)
{
    std::lock_guard<std::mutex> lock(mutex_);
    received = static_cast<uint32_t>(std::min<size_t>(size_, UINT32_MAX));
    // The error shows only once the buffer is empty, so bytes received before the failure can
    // still be read.
    return size_ == 0 && failed_ ? FT_IO_ERROR : FT_OK;
}

FT_STATUS TransferRing::WaitQueueStatus(std::chrono::milliseconds timeout, uint32_t& received)
{
    std::unique_lock<std::mutex> lock(mutex_);
    arrived_.wait_for(lock, timeout, [this] { return size_ > 0 || failed_; });
    received = static_cast<uint32_t>(std::min<size_t>(size_, UINT32_MAX));
    return size_ == 0 && failed_ ? FT_IO_ERROR : FT_OK;
}

FT_STATUS TransferRing::Read(void* out, uint32_t n, uint32_t& got)
{
    got = 0;
    std::vector<Submission> ready;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (size_ == 0 && failed_)
            return FT_IO_ERROR;
        const size_t take = std::min<size_t>(n, size_);
        if (take == 0)
            return FT_OK;
        // The copy may wrap: with capacity 10, head_ 8 and take 5, 2 bytes come from the end and 3
        // from the start, and head_ becomes 3.
        const size_t first = std::min(take, capacity_ - head_);
        std::memcpy(out, storage_.get() + head_, first);
        std::memcpy(static_cast<uint8_t*>(out) + first, storage_.get(), take - first);
        head_ = (head_ + take) % capacity_;
        size_ -= take;
        got = static_cast<uint32_t>(take);
        TakeSubmittable(ready);
    }
    SubmitAll(ready);
    return FT_OK;
}

void TransferRing::Purge()
{
    std::vector<Submission> ready;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // reserved_ stays as it is, because transfers in flight will still deliver into that room.
        head_ = 0;
        size_ = 0;
        TakeSubmittable(ready);
    }
    SubmitAll(ready);
}

void TransferRing::SetTransferBytes(size_t bytes)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Rounds down to whole packets: 1000 bytes with 512-byte packets become 512. Transfers already
    // in flight keep their own reservation in submitted_.
    const size_t packets = std::max<size_t>(bytes / packetSize_, 1);
    transferBytes_ = packets * packetSize_;
}

bool TransferRing::Failed() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return failed_;
}

size_t TransferRing::InFlight() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return inFlight_;
}

size_t TransferRing::Buffered() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return size_;
}

void TransferRing::TakeSubmittable(std::vector<Submission>& out)
{
    if (stopping_ || failed_)
        return;
    // Status bytes need no room: 16384 bytes in 512-byte packets reserve 32 * 510 = 16320.
    const size_t room = PayloadRoom(transferBytes_, packetSize_);
    for (size_t i = 0; i < slots_.size(); ++i) {
        // A slot without room stays Waiting until a later call finds enough.
        if (slots_[i] != Slot::Waiting || Room() < room)
            continue;
        slots_[i] = Slot::InFlight;
        submitted_[i] = room;
        reserved_ += room;
        ++inFlight_;
        out.push_back({i, transferBytes_});
    }
}

void TransferRing::SubmitAll(const std::vector<Submission>& submissions)
{
    for (auto [slot, bytes] : submissions) {
        if (source_.Submit(slot, bytes))
            continue;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Undoes the reservation of a refused transfer, unless a completion has already
            // settled the slot; counting it twice would wrap inFlight_ below zero.
            if (slots_[slot] == Slot::InFlight) {
                slots_[slot] = Slot::Idle;
                reserved_ -= submitted_[slot];
                submitted_[slot] = 0;
                --inFlight_;
            }
            failed_ = true;
        }
        // Stop may be waiting for the count to reach zero, and a reader for data or failure.
        settled_.notify_all();
        arrived_.notify_all();
    }
}

void TransferRing::Append(const uint8_t* data, size_t n)
{
    // Room was set aside at submission; never write past the buffer all the same.
    n = std::min(n, capacity_ - size_);
    if (n == 0)
        return;
    const size_t tail = (head_ + size_) % capacity_;
    const size_t first = std::min(n, capacity_ - tail);
    std::memcpy(storage_.get() + tail, data, first);
    std::memcpy(storage_.get(), data + first, n - first);
    size_ += n;
}

} // namespace qvx::device::ftdi
