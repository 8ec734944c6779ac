/*
 * Gathers output bytes in a fixed buffer and hands them to the derived class's WriteOut when a put
 * finds too little room, when a large block comes, or on Flush. Numbers are formatted straight
 * into the free end of the buffer: room is reserved, digits are stored, and only the real length
 * is committed. The first failed write sets a lasting flag, after which drained bytes are
 * discarded, so callers can keep putting and check once at the end. The base destructor writes
 * nothing, so Flush must come before it.
 */
#include "libqvxcommon/stream/ExportWriter.h"

#include <bit>
#include <cerrno>
#include <charconv>
#include <cstring>

namespace qvx::common {

// The floor of 64 bytes lets one Drain satisfy any allowed Reserve; the largest made here is 48.
ExportWriter::ExportWriter(std::size_t capacity)
    : buffer_(capacity < 64 ? 64 : capacity), next_(buffer_.data()), limit_(buffer_.data() + buffer_.size())
{
}

void ExportWriter::Drain()
{
    std::size_t fill = Buffered();
    if (fill == 0)
        return;
    // Once failed_ is set the sink is not called again, so error_ keeps the errno of the first
    // failure.
    if (!failed_ && !WriteOut(buffer_.data(), fill)) {
        failed_ = true;
        error_ = errno;
    }
    // After a failure the bytes are dropped: the caller ends on the error.
    next_ = buffer_.data();
}

void ExportWriter::PutBytesSlow(const void* data, std::size_t size)
{
    const char* p = static_cast<const char*>(data);
    // Draining first keeps a block that fits the buffer in one piece.
    if (size <= buffer_.size()) {
        Drain();
        std::memcpy(next_, p, size);
        next_ += size;
        return;
    }
    // A block larger than the buffer is split: with 60 of 64 bytes used, 100 more go in as 4, 64
    // and 32.
    while (size > 0) {
        if (next_ == limit_)
            Drain();
        std::size_t n = Room();
        if (n > size)
            n = size;
        std::memcpy(next_, p, n);
        next_ += n;
        p += n;
        size -= n;
    }
}

namespace {

static_assert(std::endian::native == std::endian::little, "digits are stored as little-endian words");

constexpr uint32_t kHundredMillion = 100000000u;

const char kDigitPairs[] = "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
                           "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
                           "8081828384858687888990919293949596979899";

// The value must be below 100, as it indexes the table unchecked; 7 gives the bytes "07".
uint32_t DigitPair(uint32_t value)
{
    uint16_t pair;
    std::memcpy(&pair, kDigitPairs + 2 * value, sizeof pair);
    return pair;
}

// The eight decimal digits of value (below 10^8), zero-filled, as one word
// whose bytes in memory are the digits from the highest down. The four pairs
// are looked up independently of each other: no chain of divisions.
uint64_t EightDigits(uint32_t value)
{
    uint32_t high = value / 10000;
    uint32_t low = value % 10000;
    // For 12345678 the pairs 12, 34, 56 and 78 land in memory in that order, the lowest bits being
    // the first bytes.
    return uint64_t{DigitPair(high / 100)} | uint64_t{DigitPair(high % 100)} << 16 |
        uint64_t{DigitPair(low / 100)} << 32 | uint64_t{DigitPair(low % 100)} << 48;
}

// The last count (1..8) digits of value (below 10^8) at p; stores a whole
// word, so p needs 8 bytes of room.
char* PutLastDigits(char* p, uint32_t value, int count)
{
    uint64_t word;
    if (count <= 2) {
        word = DigitPair(value % 100) >> (8 * (2 - count));
    } else if (count <= 4) {
        // Short numbers (data values, seconds) need only two pairs.
        uint32_t last = value % 10000;
        word = (DigitPair(last / 100) | DigitPair(last % 100) << 16) >> (8 * (4 - count));
    } else {
        // Shifting right drops leading digits: 1234 with count 5 turns "00001234" into "01234",
        // followed by three zero bytes.
        word = EightDigits(value) >> (8 * (8 - count));
    }
    std::memcpy(p, &word, sizeof word);
    return p + count;
}

} // namespace

int ExportWriter::DecimalLength(uint64_t value)
{
    static constexpr uint64_t kPowers[] = {1u,
                                           10u,
                                           100u,
                                           1000u,
                                           10000u,
                                           100000u,
                                           1000000u,
                                           10000000u,
                                           100000000u,
                                           1000000000u,
                                           10000000000u,
                                           100000000000u,
                                           1000000000000u,
                                           10000000000000u,
                                           100000000000000u,
                                           1000000000000000u,
                                           10000000000000000u,
                                           100000000000000000u,
                                           1000000000000000000u,
                                           10000000000000000000u};
    // The low bit never changes the length; with it 0 has one digit.
    value |= 1;
    // 1233/4096 approximates log10(2). 999 and 1000 both have 10 bits and guess 3; comparing with
    // 1000 then gives lengths 3 and 4. At 64 bits the guess is 19, the last index of the table.
    int guess = (std::bit_width(value) * 1233) >> 12; // about log10
    return guess + (value >= kPowers[guess]);
}

char* ExportWriter::WriteDigits(char* p, uint64_t value, int count)
{
    // Left to right: the spare bytes of each word store are overwritten by the
    // next. Values of 32 bits (nearly all) take 32-bit arithmetic.
    if (count <= 8 && value < kHundredMillion)
        return PutLastDigits(p, static_cast<uint32_t>(value), count);
    const bool small = value <= 0xFFFFFFFFu;
    if (count > 16) {
        p = PutLastDigits(p, static_cast<uint32_t>(value / (uint64_t{kHundredMillion} * kHundredMillion)), count - 16);
        count = 16;
    }
    // For 12345678901 with count 11, high is 123 and fills three places, then low, 45678901, fills
    // the other eight.
    if (count > 8) {
        uint32_t high = small ? static_cast<uint32_t>(value) / kHundredMillion
                              : static_cast<uint32_t>(value / kHundredMillion % kHundredMillion);
        p = PutLastDigits(p, high, count - 8);
        count = 8;
    }
    if (count > 0) {
        uint32_t low =
            small ? static_cast<uint32_t>(value) % kHundredMillion : static_cast<uint32_t>(value % kHundredMillion);
        p = PutLastDigits(p, low, count);
    }
    return p;
}

void ExportWriter::PutUnsigned(uint64_t value)
{
    char* p = Reserve(kNumberRoom);
    Commit(static_cast<std::size_t>(WriteDecimal(p, value) - p));
}

void ExportWriter::PutSigned(int64_t value)
{
    // The longest value, the minimum with its sign, takes 20 characters, so the conversion cannot
    // run out of room.
    char* p = Reserve(24);
    auto r = std::to_chars(p, p + 24, value);
    Commit(static_cast<std::size_t>(r.ptr - p));
}

void ExportWriter::PutHex(uint64_t value, int width)
{
    static const char kHex[] = "0123456789abcdef";
    // Starting at one digit makes 0 print as "0".
    int n = 1;
    for (uint64_t v = value >> 4; v != 0; v >>= 4)
        ++n;
    if (width > 16)
        width = 16;
    if (n < width)
        n = width;
    char* p = Reserve(16);
    // Digits are filled from the last backwards, so leading places become zeros: 0x1f with width 4
    // gives "001f".
    for (int i = n - 1; i >= 0; --i) {
        p[i] = kHex[value & 0xF];
        value >>= 4;
    }
    Commit(static_cast<std::size_t>(n));
}

void ExportWriter::PutZeroFilled(uint64_t value, int width)
{
    // WriteDigits handles at most 20 digits, so a wider request yields 20.
    if (width > 20)
        width = 20;
    if (width <= 0)
        return;
    char* p = Reserve(kNumberRoom);
    WriteDigits(p, value, width);
    Commit(static_cast<std::size_t>(width));
}

// The value must be below 10^9, or the first character is no digit; both callers reduce it first.
// 5000000 gives "005000000".
char* ExportWriter::WriteNineDigits(char* p, uint32_t value)
{
    // One digit, then a word of eight.
    *p++ = static_cast<char>('0' + value / kHundredMillion);
    return PutLastDigits(p, value % kHundredMillion, 8);
}

void ExportWriter::PutNanosecondsAsSeconds(uint64_t nanoseconds)
{
    // One reservation for the whole number.
    char* start = Reserve(2 * kNumberRoom);
    // 1500000000 becomes "1", ".", "500000000".
    char* p = WriteDecimal(start, nanoseconds / 1000000000u);
    *p++ = '.';
    p = WriteNineDigits(p, static_cast<uint32_t>(nanoseconds % 1000000000u));
    Commit(static_cast<std::size_t>(p - start));
}

void ExportWriter::PutNineDigits(uint32_t value)
{
    char* p = Reserve(kNumberRoom);
    Commit(static_cast<std::size_t>(WriteNineDigits(p, value % 1000000000u) - p));
}

void ExportWriter::PutLarge(const void* data, std::size_t size)
{
    // Blocks under a quarter of the buffer are cheaper to copy than to give a write of their own.
    if (size < buffer_.size() / 4) {
        PutBytes(data, size);
        return;
    }
    // Earlier bytes must leave first, or the block would overtake them in the output.
    Drain();
    if (!failed_ && !WriteOut(static_cast<const char*>(data), size)) {
        failed_ = true;
        error_ = errno;
    }
}

bool ExportWriter::Flush()
{
    // A failure from any earlier write also makes this return false, even with nothing left to
    // drain.
    Drain();
    return !failed_;
}

bool StringExportWriter::WriteOut(const char* data, std::size_t size)
{
    text_.append(data, size);
    return true;
}

} // namespace qvx::common
