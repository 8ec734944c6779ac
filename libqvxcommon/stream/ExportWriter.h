#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace qvx::common {

// The buffered byte writer that export columns write into. Numbers are formatted
// here, never through a locale, so every row is the same on every machine. A
// derived class says where full buffers go; failures are kept, not thrown, so
// the caller decides what a failed write means (errno of the first failure).
class ExportWriter {
public:
    explicit ExportWriter(std::size_t capacity = 64 * 1024);
    virtual ~ExportWriter() = default;
    ExportWriter(const ExportWriter&) = delete;
    ExportWriter& operator=(const ExportWriter&) = delete;

    void Put(char c)
    {
        if (next_ == limit_)
            Drain();
        *next_++ = c;
    }
    void Put(std::string_view text) { PutBytes(text.data(), text.size()); }
    // A put that fits into the buffer is never split between two writes to
    // the sink: a record stream hands on whole events only.
    void PutBytes(const void* data, std::size_t size)
    {
        if (size <= Room()) {
            std::memcpy(next_, data, size);
            next_ += size;
        } else {
            PutBytesSlow(data, size);
        }
    }
    // Little-endian bytes of a value, as it lies in memory.
    template <typename T>
    void PutRaw(const T& value)
    {
        // A fixed size: the copy compiles to a few moves.
        if (sizeof value > Room())
            Drain();
        std::memcpy(next_, &value, sizeof value);
        next_ += sizeof value;
    }

    // Room for at least n (at most 64) bytes at the end of the buffer; Commit
    // takes the bytes written there.
    char* Reserve(std::size_t n)
    {
        if (Room() < n)
            Drain();
        return next_;
    }
    void Commit(std::size_t n) { next_ += n; }

    void PutUnsigned(uint64_t value);
    void PutSigned(int64_t value);
    // Lower-case hexadecimal, zero-filled to at least width digits.
    void PutHex(uint64_t value, int width);
    // value / 10^9 with nine decimals: whole part, ".", nine digits.
    void PutNanosecondsAsSeconds(uint64_t nanoseconds);
    // Zero-filled decimal of exactly width digits (higher digits are lost).
    void PutZeroFilled(uint64_t value, int width);
    // The nine digits of a nanosecond fraction (value below 10^9), zero-filled.
    void PutNineDigits(uint32_t value);

    // Large blocks go to the sink without a copy into the buffer.
    void PutLarge(const void* data, std::size_t size);

    // Hands everything buffered to the sink. False once any write failed.
    bool Flush();
    // Forgets what is buffered and not yet written (an output given up).
    void DropBuffered() { next_ = buffer_.data(); }
    bool Failed() const { return failed_; }
    int Error() const { return error_; }
    std::size_t Buffered() const { return static_cast<std::size_t>(next_ - buffer_.data()); }

protected:
    // Writes the bytes completely or returns false with errno set.
    virtual bool WriteOut(const char* data, std::size_t size) = 0;

private:
    // Room a number written by WriteDigits or WriteDecimal may touch: the
    // digits are stored a word at a time, past their end.
    static constexpr std::size_t kNumberRoom = 24;
    // Decimal digits of value (1 for 0).
    static int DecimalLength(uint64_t value);
    // The last count (0..20) decimal digits of value, zero-filled, at p; returns their end.
    static char* WriteDigits(char* p, uint64_t value, int count);
    static char* WriteDecimal(char* p, uint64_t value) { return WriteDigits(p, value, DecimalLength(value)); }
    static char* WriteNineDigits(char* p, uint32_t value);

    std::size_t Room() const { return static_cast<std::size_t>(limit_ - next_); }
    void Drain();
    void PutBytesSlow(const void* data, std::size_t size);

    std::vector<char> buffer_;
    // The free part of the buffer as two pointers: a put compares and stores, nothing more.
    char* next_;
    char* limit_;
    bool failed_ = false;
    int error_ = 0;
};

// Collects the output in memory (tests, clipboard-sized exports).
class StringExportWriter : public ExportWriter {
public:
    StringExportWriter() : ExportWriter(4096) {}
    ~StringExportWriter() override { Flush(); }
    // Everything written so far.
    const std::string& Text()
    {
        Flush();
        return text_;
    }
    // Starts again empty (a scratch field, reused row after row).
    void Clear()
    {
        DropBuffered();
        text_.clear();
    }

protected:
    bool WriteOut(const char* data, std::size_t size) override;

private:
    std::string text_;
};

} // namespace qvx::common
