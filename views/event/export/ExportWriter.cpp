#include "views/event/export/ExportWriter.h"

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

const char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

} // namespace

void ExportWriter::PutUnsigned(uint64_t value)
{
    static constexpr uint64_t kPowers[] = {10u, 100u, 1000u, 10000u, 100000u, 1000000u, 10000000u,
                                           100000000u, 1000000000u, 10000000000u, 100000000000u,
                                           1000000000000u, 10000000000000u, 100000000000000u,
                                           1000000000000000u, 10000000000000000u, 100000000000000000u,
                                           1000000000000000000u, 10000000000000000000u};
    std::size_t n = 1;
    while (n < 20 && value >= kPowers[n - 1])
        ++n;
    // Straight into the buffer, from the last digit back.
    char* p = Reserve(20) + n;
    if (value <= 0xFFFFFFFFu) {
        uint32_t v = static_cast<uint32_t>(value);
        while (v >= 100) {
            unsigned pair = (v % 100) * 2;
            v /= 100;
            *--p = kDigitPairs[pair + 1];
            *--p = kDigitPairs[pair];
        }
        value = v;
    }
    while (value >= 100) {
        unsigned pair = static_cast<unsigned>(value % 100) * 2;
        value /= 100;
        *--p = kDigitPairs[pair + 1];
        *--p = kDigitPairs[pair];
    }
    if (value >= 10) {
        unsigned pair = static_cast<unsigned>(value) * 2;
        *--p = kDigitPairs[pair + 1];
        *--p = kDigitPairs[pair];
    } else {
        *--p = static_cast<char>('0' + value);
    }
    Commit(n);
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
    char* p = Reserve(20);
    int i = width;
    // Two digits at a time; higher digits than the width are lost.
    if (value <= 0xFFFFFFFFu) {
        uint32_t v = static_cast<uint32_t>(value);
        while (i >= 2) {
            unsigned pair = (v % 100) * 2;
            v /= 100;
            p[--i] = kDigitPairs[pair + 1];
            p[--i] = kDigitPairs[pair];
        }
        value = v;
    }
    while (i >= 2) {
        unsigned pair = static_cast<unsigned>(value % 100) * 2;
        value /= 100;
        p[--i] = kDigitPairs[pair + 1];
        p[--i] = kDigitPairs[pair];
    }
    if (i == 1)
        p[0] = static_cast<char>('0' + value % 10);
    Commit(static_cast<std::size_t>(width));
}

void ExportWriter::PutNanosecondsAsSeconds(uint64_t nanoseconds)
{
    PutUnsigned(nanoseconds / 1000000000u);
    Put('.');
    PutZeroFilled(nanoseconds % 1000000000u, 9);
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
