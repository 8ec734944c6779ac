#pragma once

#include <atomic>
#include <cstddef>

namespace zrb {

// Byte ring for one producer and one consumer thread, without a lock. A fifo of
// N bytes holds at most N - 1 bytes.
class Fifo {
public:
    explicit Fifo(size_t size);
    virtual ~Fifo();
    Fifo(const Fifo&) = delete;
    Fifo& operator=(const Fifo&) = delete;

    // Only while neither side works.
    virtual void Clear();
    // Consumer side.
    virtual int Get(char* out);
    virtual int Read(char* buffer, int n);
    unsigned ReadAvailable() const;
    // Producer side.
    virtual int Put(char byte);
    virtual int Write(const char* buffer, int n);

    size_t Size() const { return size_; }

private:
    size_t size_;
    char* begin_;
    std::atomic<size_t> read_{0};
    std::atomic<size_t> write_{0};
};

} // namespace zrb
