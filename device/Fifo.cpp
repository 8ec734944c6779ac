/*
 * Passes bytes from a producer thread to a consumer thread through a ring with two atomic indices.
 * Outside Clear, the consumer alone stores read_ and the producer alone stores write_. Each side
 * loads its own index relaxed and the other's with acquire, and stores its own with release once
 * the bytes are copied. Equal indices mean empty, so one slot must stay free.
 */
#include "device/Fifo.h"

#include <cstring>

namespace zrb {

// Size 0 becomes 1, a ring that accepts no byte. The allocation uses size_, which is declared
// before begin_ and so is set first.
Fifo::Fifo(size_t size) : size_(size ? size : 1), begin_(new char[size_]) {}

Fifo::~Fifo()
{
    delete[] begin_;
}

void Fifo::Clear()
{
    read_.store(0, std::memory_order_relaxed);
    write_.store(0, std::memory_order_relaxed);
}

int Fifo::Get(char* out)
{
    const size_t r = read_.load(std::memory_order_relaxed);
    if (r == write_.load(std::memory_order_acquire))
        return 0;
    *out = begin_[r];
    // Must follow the copy above: once this index is visible, the producer may overwrite the slot.
    read_.store(r + 1 == size_ ? 0 : r + 1, std::memory_order_release);
    return 1;
}

int Fifo::Put(char byte)
{
    const size_t w = write_.load(std::memory_order_relaxed);
    const size_t next = w + 1 == size_ ? 0 : w + 1;
    // With size 4, read at 0 and write at 3, next wraps to 0 and the ring is full with 3 bytes.
    if (next == read_.load(std::memory_order_acquire))
        return 0;
    begin_[w] = byte;
    write_.store(next, std::memory_order_release);
    return 1;
}

// Block forms: the same publication order as Get and Put, one copy per contiguous span and one
// index store per block.
int Fifo::Read(char* buffer, int n)
{
    if (n <= 0)
        return 0;
    size_t r = read_.load(std::memory_order_relaxed);
    const size_t w = write_.load(std::memory_order_acquire);
    // Wrapped case: size 8, r 6 and w 2 give 2 + 8 - 6 = 4 bytes, which the loop copies as 2 from
    // index 6 and 2 from index 0.
    size_t available = w >= r ? w - r : w + size_ - r;
    size_t want = static_cast<size_t>(n) < available ? static_cast<size_t>(n) : available;
    const size_t total = want;
    while (want) {
        const size_t run = (r + want <= size_) ? want : size_ - r;
        std::memcpy(buffer, begin_ + r, run);
        buffer += run;
        want -= run;
        r += run;
        if (r == size_)
            r = 0;
    }
    read_.store(r, std::memory_order_release);
    return static_cast<int>(total);
}

int Fifo::Write(const char* buffer, int n)
{
    if (n <= 0)
        return 0;
    size_t w = write_.load(std::memory_order_relaxed);
    const size_t r = read_.load(std::memory_order_acquire);
    const size_t used = w >= r ? w - r : w + size_ - r;
    // The 1 is the free slot; filling it would make write_ equal read_, and a full ring would look
    // empty.
    const size_t room = size_ - 1 - used;
    size_t want = static_cast<size_t>(n) < room ? static_cast<size_t>(n) : room;
    const size_t total = want;
    while (want) {
        const size_t run = (w + want <= size_) ? want : size_ - w;
        std::memcpy(begin_ + w, buffer, run);
        buffer += run;
        want -= run;
        w += run;
        if (w == size_)
            w = 0;
    }
    write_.store(w, std::memory_order_release);
    return static_cast<int>(total);
}

unsigned Fifo::ReadAvailable() const
{
    const size_t r = read_.load(std::memory_order_acquire);
    const size_t w = write_.load(std::memory_order_acquire);
    return static_cast<unsigned>(w >= r ? w - r : w + size_ - r);
}

} // namespace zrb
