#pragma once

#include "libqvxcommon/ipc/SharedArrayHeader.h"
#include "libqvxcommon/ipc/SharedTypeBase.h"

#include <wx/string.h>

#include <atomic>
#include <cstdint>
#include <memory>

namespace qvx::ipc {

struct SharedArrayImpl;

// An array of fixed-size items over a memory-mapped record file, mapped in
// sliding windows, with the number of valid items in a named 4-byte shared
// object beside it ("qvx-log-" + CRC of the path). One writer process appends;
// any number of readers (each thread its own instance) follow the count.
//
// The writer holds an exclusive lock on the file for as long as it lives, so
// a record file whose lock is free belongs to no one. Disk space is reserved
// ahead of the writer in chunks; when a reservation fails the array is full,
// as at its capacity, so a full disk never faults a mapped page.
//
// The writer may also show a record file where it lies (OpenInPlace): the
// items are then read from that file behind its header, mapped read-only and
// never written, and every reader follows there by itself (the count object
// says where the items lie, SharedArrayHeader). The first append, or Clear,
// brings the array back into its own file.
class SharedArrayBase {
public:
    // Items mapped at a time. On virtual machines small mappings cost far more
    // than the pages they cover (a 4096-item window reads and writes below a
    // million events a second there), so the default window is large: 96 MiB
    // of events. Memory stays flat however long the record grows.
    static constexpr std::uint32_t kDefaultWindowItems = 1u << 22;
    static constexpr std::uint64_t kMaxFileBytes = 4294967295u;

    SharedArrayBase(const wxString& path, int mode);
    virtual ~SharedArrayBase();

    SharedArrayBase(const SharedArrayBase&) = delete;
    SharedArrayBase& operator=(const SharedArrayBase&) = delete;

    // Writer: count := 0 and the window back to the start of the file.
    virtual void Clear();
    // Writer only: makes the file items × itemSize bytes long (sparse). false for
    // a reader, no items, or more than kMaxFileBytes; SharedException
    // "Cannot create memory mapped file" when the file cannot be made.
    virtual bool Create(std::uint32_t items, std::uint32_t itemSize);
    virtual std::uint32_t Count() const;
    virtual std::uint32_t Capacity() const;
    // True when the count differs from the one this instance saw at its last call.
    virtual bool HasNewItems();
    // Maps the first window and the count; SharedException on failure.
    virtual bool Open(std::uint32_t itemSize);

    bool SetCount(std::uint32_t count);
    // Window size in items for the next Open (at least 1).
    void SetWindowItems(std::uint32_t items);
    // The items the window maps now: [WindowFirst(), WindowEnd()).
    std::uint32_t WindowFirst() const { return windowFirst_; }
    std::uint32_t WindowEnd() const { return windowEnd_; }
    const wxString& GetFileName() const;
    bool IsWriter() const;
    // The last reservation of disk space failed: the array took no more items.
    bool IsDiskFull() const;
    // The file became shorter than it was made (cut by someone, or its pages
    // could not be read): the record ends with the items that are left
    // (Capacity() and Count() come down to them) and a writer takes no more.
    // Noticed when new pages are taken in, a window moves or HasNewItems asks.
    bool HasShrunk() const;
    // Looks at the file now (its size, and whether a page of the window went
    // with its end): HasShrunk afterwards. For readers that follow Count()
    // without HasNewItems; a system call, so once an update cycle, not per item.
    bool CheckShrink();
    // Writer: blocks until the items below `items` are reserved and taken in
    // by the thread ahead, and the window after the writer's is mapped there;
    // false when it cannot get there (full disk, shrunk file). For a start
    // that wants its first chunks ready, and for tests.
    bool WaitPrepared(std::uint32_t items);
    // Writer: how often the append path had to reserve disk space itself
    // because the thread ahead had not got there yet.
    std::uint32_t OwnReservations() const;
    // Writer: how often the append path moved on into the next window and had
    // to map it itself because the thread ahead had not mapped it yet.
    std::uint32_t OwnWindowMaps() const;

    // Writer: the items are from now on those of the file `path` from byte
    // `itemOffset` on (the whole items behind it are the capacity), read where
    // they lie; the count is 0 and the caller raises it. False (nothing
    // changed) for a reader, or a file that holds no item behind the offset;
    // SharedException when the file cannot be opened or mapped (the array is
    // then back in its own file, empty).
    bool OpenInPlace(const wxString& path, std::uint64_t itemOffset);
    bool IsInPlace() const { return inPlace_; }
    // Writer in place: the first `keep` items (at most the count and the own
    // file's capacity) are copied into the own file by the kernel, and the
    // array goes on there, writable, with that count. False when the copy
    // failed (a full disk): the array stays where it is.
    bool LeaveInPlace(std::uint32_t keep);
    // The file the items are read from now (the own one, or the one in place).
    wxString ItemFileName() const;
    // Byte offset of item 0 in that file.
    std::uint64_t ItemOffset() const;
    // Copies up to `n` items from item `first` on (never at or beyond the
    // count) into the file `fd` at byte `outOffset` by the kernel's copy,
    // reading the file the items lie in; the items copied, 0 on a failure
    // (errno set) or when the items moved to another file meanwhile.
    std::uint32_t CopyItemsTo(int fd, std::uint64_t outOffset, std::uint32_t first, std::uint32_t n);

protected:
    std::uint32_t LoadCount() const
    {
        return countAddress_ ? std::atomic_ref<std::uint32_t>(*countAddress_).load(std::memory_order_acquire) : 0;
    }
    // Release: a reader that sees the count sees the items below it complete.
    void StoreCount(std::uint32_t count)
    {
        std::atomic_ref<std::uint32_t>(*countAddress_).store(count, std::memory_order_release);
    }
    // The writer has put the items elsewhere since this instance looked (read
    // after the count: a count that holds for the new place is seen with it).
    bool PlaceChanged() const { return header_ != nullptr && HeaderSequence(*header_) != sequence_; }
    // Maps the items where the writer now says they lie; on a failure the
    // array holds nothing (Capacity() 0) until the next change.
    void FollowPlace();

    // Makes item i readable at once: inside the window a span of pages around
    // it is taken in; outside, the window centres on it first (readers
    // walking either way remap seldom).
    void Reach(std::uint32_t i);
    // Reads up to n whole items from item `first` on out of the file itself
    // (the window stays); the items read, 0 on an error or at the file's end.
    std::uint32_t ReadFromFile(std::uint32_t first, std::uint32_t n, void* out) const;
    // Writer: prepares item i for writing (window, reserved space); false when full.
    bool PrepareWrite(std::uint32_t i);

    unsigned char* windowAddress_ = nullptr; // item windowFirst_
    std::uint32_t capacity_ = 0;
    std::uint32_t windowLength_ = 0;
    std::uint32_t windowFirst_ = 0;
    std::uint32_t windowEnd_ = 0;
    // A part of the window whose pages are taken in: At reads there without a
    // further check. A reader takes in a small block where it jumps to and
    // large spans ahead as it walks on, so a search that probes far and wide
    // costs a few pages a probe, never a whole window.
    std::uint32_t readyFirst_ = 0;
    std::uint32_t readyEnd_ = 0;
    std::uint32_t itemBytes_ = 0;
    std::uint32_t* countAddress_ = nullptr;
    // Items windowFirst_ .. windowFirst_ + writeSpan_ may be written without checks.
    std::uint32_t writeSpan_ = 0;
    // Set from the bus-error handler when a page of the window went with the file's end.
    const std::atomic<bool>* faultMark_ = nullptr;
    // The count object with the place of the items (null: an older writer's bare count).
    SharedArrayHeader* header_ = nullptr;
    // The place's sequence number this instance maps.
    std::uint32_t sequence_ = 0;
    // Writer: the items are read in place, none may be written.
    bool inPlace_ = false;

private:
    void MoveWindow(std::uint32_t first);
    // Reader: takes in the pages of item i's block (and more when walking on)
    // and makes the ready part that block or span.
    void TakeInAround(std::uint32_t i);
    void UpdateWriteSpan();
    // Maps the file of `place` (a reader's view of the items); throws SharedException.
    void BindPlace(const ItemPlace& place);
    void ResetWindow();

    std::unique_ptr<SharedArrayImpl> impl_;
};

} // namespace qvx::ipc
