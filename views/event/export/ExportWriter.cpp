#include "views/event/export/ExportWriter.h"

#include <bit>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <unistd.h>

namespace qvx::app {

ExportWriter::ExportWriter(std::size_t capacity) : buffer_(capacity < 64 ? 64 : capacity) {}

void ExportWriter::Drain()
{
    if (fill_ == 0)
        return;
    if (!failed_ && !WriteOut(buffer_.data(), fill_)) {
        failed_ = true;
        error_ = errno;
    }
    // After a failure the bytes are dropped: the caller ends on the error.
    fill_ = 0;
}

void ExportWriter::PutBytesSlow(const void* data, std::size_t size)
{
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        if (fill_ == buffer_.size())
            Drain();
        std::size_t n = buffer_.size() - fill_;
        if (n > size)
            n = size;
        std::memcpy(buffer_.data() + fill_, p, n);
        fill_ += n;
        p += n;
        size -= n;
    }
}

namespace {

static_assert(std::endian::native == std::endian::little, "digits are stored as little-endian words");

constexpr uint64_t kHundredMillion = 100000000u;

// The eight decimal digits of value (below 10^8), zero-filled, as one word whose
// bytes in memory are the digits from the highest down. All four pairs are split
// at once in the lanes of one word: no loop, no chain of divisions.
uint64_t EightDigits(uint32_t value)
{
    uint64_t merged = (value / 10000) | (uint64_t{value % 10000} << 32);
    uint64_t hundreds = ((merged * 10486) >> 20) & 0x0000007F0000007Fu; // lanes / 100
    uint64_t pairs = ((merged - 100 * hundreds) << 16) + hundreds;
    uint64_t tens = ((pairs * 103) >> 10) & 0x000F000F000F000Fu;      // lanes / 10
    uint64_t digits = tens + ((pairs - 10 * tens) << 8);
    return digits | 0x3030303030303030u;
}

// The last count (1..8) digits of value at p; stores a whole word, so p needs 8 bytes of room.
char* PutLastDigits(char* p, uint32_t value, int count)
{
    uint64_t word = EightDigits(value) >> (8 * (8 - count));
    std::memcpy(p, &word, sizeof word);
    return p + count;
}

} // namespace

int ExportWriter::DecimalLength(uint64_t value)
{
    static constexpr uint64_t kPowers[] = {1u, 10u, 100u, 1000u, 10000u, 100000u, 1000000u, 10000000u,
                                           100000000u, 1000000000u, 10000000000u, 100000000000u,
                                           1000000000000u, 10000000000000u, 100000000000000u,
                                           1000000000000000u, 10000000000000000u, 100000000000000000u,
                                           1000000000000000000u, 10000000000000000000u};
    // The low bit never changes the length; with it 0 has one digit.
    value |= 1;
    int guess = (std::bit_width(value) * 1233) >> 12; // about log10
    return guess + (value >= kPowers[guess]);
}

char* ExportWriter::WriteDigits(char* p, uint64_t value, int count)
{
    // Left to right: the spare bytes of each word store are overwritten by the next.
    if (count > 16) {
        p = PutLastDigits(p, static_cast<uint32_t>(value / (kHundredMillion * kHundredMillion)), count - 16);
        count = 16;
    }
    if (count > 8) {
        p = PutLastDigits(p, static_cast<uint32_t>(value / kHundredMillion % kHundredMillion), count - 8);
        count = 8;
    }
    if (count > 0)
        p = PutLastDigits(p, static_cast<uint32_t>(value % kHundredMillion), count);
    return p;
}

void ExportWriter::PutUnsigned(uint64_t value)
{
    char* p = Reserve(kNumberRoom);
    Commit(static_cast<std::size_t>(WriteDecimal(p, value) - p));
}

void ExportWriter::PutSigned(int64_t value)
{
    char* p = Reserve(24);
    auto r = std::to_chars(p, p + 24, value);
    Commit(static_cast<std::size_t>(r.ptr - p));
}

void ExportWriter::PutHex(uint64_t value, int width)
{
    static const char kHex[] = "0123456789abcdef";
    int n = 1;
    for (uint64_t v = value >> 4; v != 0; v >>= 4)
        ++n;
    if (width > 16)
        width = 16;
    if (n < width)
        n = width;
    char* p = Reserve(16);
    for (int i = n - 1; i >= 0; --i) {
        p[i] = kHex[value & 0xF];
        value >>= 4;
    }
    Commit(static_cast<std::size_t>(n));
}

void ExportWriter::PutZeroFilled(uint64_t value, int width)
{
    if (width > 20)
        width = 20;
    if (width <= 0)
        return;
    char* p = Reserve(kNumberRoom);
    WriteDigits(p, value, width);
    Commit(static_cast<std::size_t>(width));
}

void ExportWriter::PutNanosecondsAsSeconds(uint64_t nanoseconds)
{
    // One reservation for the whole number.
    char* start = Reserve(2 * kNumberRoom);
    char* p = WriteDecimal(start, nanoseconds / 1000000000u);
    *p++ = '.';
    p = WriteDigits(p, nanoseconds % 1000000000u, 9);
    Commit(static_cast<std::size_t>(p - start));
}

void ExportWriter::PutLarge(const void* data, std::size_t size)
{
    if (size < buffer_.size() / 4) {
        PutBytes(data, size);
        return;
    }
    Drain();
    if (!failed_ && !WriteOut(static_cast<const char*>(data), size)) {
        failed_ = true;
        error_ = errno;
    }
}

bool ExportWriter::Flush()
{
    Drain();
    return !failed_;
}

bool StringExportWriter::WriteOut(const char* data, std::size_t size)
{
    text_.append(data, size);
    return true;
}

bool FdExportWriter::WriteOut(const char* data, std::size_t size)
{
    while (size > 0) {
        ssize_t n = ::write(fd_, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace qvx::app
