#pragma once

#include "libqvxcommon/core/LogEvent.h"
#include "libqvxcommon/ipc/SharedArrayBase.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <stdexcept>
#include <type_traits>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace qvx::ipc {

inline constexpr const char* kSharedArrayRangeError = "SharedArray: Index out of range";

template <class T>
class SharedArray : public SharedArrayBase {
    static_assert(std::is_trivially_copyable_v<T>, "items are stored as their raw bytes");

public:
    SharedArray(const wxString& path, int mode) : SharedArrayBase(path, mode) {}
    // A further read-only view of another array's file (one per thread); not yet open.
    explicit SharedArray(const SharedArrayBase& other) : SharedArrayBase(other.GetFileName(), kSharedReader) {}
    SharedArray(const SharedArray& other) : SharedArrayBase(other.GetFileName(), kSharedReader) {}
    SharedArray& operator=(const SharedArray&) = delete;

    using SharedArrayBase::Create;
    using SharedArrayBase::Open;
    bool Create(std::uint32_t items) { return SharedArrayBase::Create(items, sizeof(T)); }
    bool Open()
    {
        if (!SharedArrayBase::Open(sizeof(T)))
            return false;
        appended_ = 0;
        return true;
    }

    // Item i, valid until the window moves; std::out_of_range at or beyond the
    // count, and never beyond the file whatever the count says.
    T* At(std::uint32_t i)
    {
        const std::uint32_t count = LoadCount();
        if (PlaceChanged())
            FollowPlace();
        if (i >= count || i >= capacity_)
            throw std::out_of_range(kSharedArrayRangeError);
        if (i < readyFirst_ || i >= readyEnd_) {
            Reach(i);
            if (i >= capacity_) // the file shrank under us
                throw std::out_of_range(kSharedArrayRangeError);
        }
        return std::launder(reinterpret_cast<T*>(windowAddress_) + (i - windowFirst_));
    }

    // Up to `n` items from item `first` on, never at or beyond the count,
    // copied into `out` without moving the window: from the pages taken in
    // when they hold them all, else by one read of the file. For searches that
    // probe far and wide: a probe costs a read, not a window move. Returns the
    // items copied (at least 1); std::out_of_range as At, and when the file is
    // shorter than the count says.
    std::uint32_t CopyOut(std::uint32_t first, std::uint32_t n, T* out) { return Copy(first, n, out, true); }

    // As CopyOut, but always by a read of the file, never from the pages taken in:
    // for a reader that goes through the record once, in order, in large spans (the
    // protocol view's feed). Mapping a page costs far more than reading it.
    std::uint32_t ReadOut(std::uint32_t first, std::uint32_t n, T* out) { return Copy(first, n, out, false); }

    // The newest item, At(count - 1); std::out_of_range on an empty array.
    T* Last()
    {
        const std::uint32_t count = LoadCount();
        if (count == 0)
            throw std::out_of_range(kSharedArrayRangeError);
        return At(count - 1);
    }

    // Writer: true when the next Append will take its item; false when the
    // file (or the disk) is full. For a writer that changes other state for an
    // item before it appends it (numbering, counters).
    bool CanAppend()
    {
        const bool faulted = faultMark_ != nullptr && faultMark_->load(std::memory_order_relaxed);
        if (!faulted && appended_ - windowFirst_ < writeSpan_)
            return true;
        // A record shown in place goes on in a copy in the own file.
        if (inPlace_) {
            if (!LeaveInPlace(Count()))
                return false;
            appended_ = Count();
        }
        return PrepareWrite(appended_);
    }

    // Writer: item number Appended() := event, then the count follows.
    // std::out_of_range when the file (or the disk) is full; nothing is written.
    void Append(const T& event)
    {
        if (!CanAppend())
            throw std::out_of_range(kSharedArrayRangeError);
        unsigned char* to = windowAddress_ + static_cast<std::size_t>(appended_ - windowFirst_) * sizeof(T);
        ++appended_;
        if (countHeld_) {
            Stream(to, event);
            return;
        }
        std::memcpy(to, &event, sizeof(T));
        StoreCount(appended_);
    }

    // Writer: how many items the next appends may take from Appended() on
    // without a further check: at least 1 right after CanAppend returned
    // true, else 0.
    std::uint32_t AppendRoom() const
    {
        if (WriteFaulted())
            return 0;
        const std::uint32_t used = appended_ - windowFirst_;
        return used < writeSpan_ ? writeSpan_ - used : 0;
    }

    // Writer: a page of the window went with the file's end under a write
    // (the file was cut short): CanAppend finds out what is left.
    bool WriteFaulted() const { return faultMark_ != nullptr && faultMark_->load(std::memory_order_relaxed); }

    // Writer: `n` items appended as Append appends them one by one, with one
    // check and (while the count follows) one count store for them all.
    // std::out_of_range, nothing written, when they do not all fit into
    // AppendRoom().
    void AppendRun(const T* items, std::uint32_t n)
    {
        if (n == 0)
            return;
        if (n > AppendRoom())
            throw std::out_of_range(kSharedArrayRangeError);
        unsigned char* to = windowAddress_ + static_cast<std::size_t>(appended_ - windowFirst_) * sizeof(T);
        appended_ += n;
        if (countHeld_) {
            StreamRun(to, items, n);
            return;
        }
        std::memcpy(to, static_cast<const void*>(items), static_cast<std::size_t>(n) * sizeof(T));
        StoreCount(appended_);
    }

    // Writer: from now on appends leave the shared count where it is, until
    // PublishCount: a writer that appends a run of items publishes them once,
    // after what it keeps about them elsewhere, so a reader that sees the
    // items also sees the rest.
    void HoldCount() { countHeld_ = true; }
    // Writer: the count takes in what was appended while it was held, and
    // follows every append again.
    void PublishCount()
    {
        countHeld_ = false;
#if defined(__SSE2__)
        _mm_sfence(); // the streamed items reach memory before the count
#endif
        const std::uint32_t count = std::min(appended_, capacity_);
        if (countAddress_ != nullptr && IsWriter() && !inPlace_ && count > LoadCount())
            StoreCount(count);
    }

    void Clear() override
    {
        SharedArrayBase::Clear();
        appended_ = 0;
    }

    std::uint32_t Appended() const
    {
        return appended_;
    }

private:
    // An item appended while the count is held: stored past the caches, in
    // whole lines as the items follow each other. The writer's pages are
    // not in the cache, and an ordinary store first reads each line of them
    // from memory, a good part of a fast recording's work.
    static void Stream(unsigned char* to, const T& item)
    {
#if defined(__SSE2__)
        if constexpr (sizeof(T) % 8 == 0) {
            if (reinterpret_cast<std::uintptr_t>(to) % 8 == 0) {
                for (std::size_t at = 0; at < sizeof(T); at += 8) {
                    long long word = 0;
                    std::memcpy(&word, reinterpret_cast<const unsigned char*>(&item) + at, 8);
                    _mm_stream_si64(reinterpret_cast<long long*>(to + at), word);
                }
                return;
            }
        }
#endif
        std::memcpy(to, &item, sizeof(T));
    }

    // A run of items as Stream stores one: in 16-byte stores past the caches
    // once the target is 16-byte aligned.
    static void StreamRun(unsigned char* to, const T* items, std::uint32_t n)
    {
        const unsigned char* from = reinterpret_cast<const unsigned char*>(items);
        std::size_t bytes = static_cast<std::size_t>(n) * sizeof(T);
#if defined(__SSE2__)
        if constexpr (sizeof(T) % 8 == 0) {
            if (reinterpret_cast<std::uintptr_t>(to) % 8 == 0) {
                long long word = 0;
                if (reinterpret_cast<std::uintptr_t>(to) % 16 != 0) {
                    std::memcpy(&word, from, 8);
                    _mm_stream_si64(reinterpret_cast<long long*>(to), word);
                    to += 8, from += 8, bytes -= 8;
                }
                for (; bytes >= 16; to += 16, from += 16, bytes -= 16)
                    _mm_stream_si128(reinterpret_cast<__m128i*>(to),
                                     _mm_loadu_si128(reinterpret_cast<const __m128i*>(from)));
                if (bytes == 8) {
                    std::memcpy(&word, from, 8);
                    _mm_stream_si64(reinterpret_cast<long long*>(to), word);
                }
                return;
            }
        }
#endif
        std::memcpy(to, from, bytes);
    }

    // CopyOut and ReadOut: fromPages allows the copy from the pages taken in.
    std::uint32_t Copy(std::uint32_t first, std::uint32_t n, T* out, bool fromPages)
    {
        const std::uint32_t count = LoadCount();
        if (PlaceChanged())
            FollowPlace();
        if (first >= count || first >= capacity_ || n == 0)
            throw std::out_of_range(kSharedArrayRangeError);
        n = std::min({n, count - first, capacity_ - first});
        if (fromPages && first >= readyFirst_ && first < readyEnd_ && n <= readyEnd_ - first) {
            std::memcpy(static_cast<void*>(out),
                        windowAddress_ + static_cast<std::size_t>(first - windowFirst_) * sizeof(T),
                        static_cast<std::size_t>(n) * sizeof(T));
            return n;
        }
        n = ReadFromFile(first, n, out);
        if (n == 0)
            throw std::out_of_range(kSharedArrayRangeError);
        return n;
    }

    std::uint32_t appended_ = 0;
    bool countHeld_ = false;
};

} // namespace qvx::ipc
