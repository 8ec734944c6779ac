#pragma once
// The benchmarks' one record generator: events of input A, input B and line
// states in a given mix, at fixed steps of time, the same on every run.
//
//   RecordGenerator generator(RecordMix{});          // or ParseRecordMix("A45,B45,L10", mix)
//   for (std::uint64_t n = 0; n < count; ++n) sink(generator.Next());
//
// The events carry their type, time, data and line bytes; numbers and counts
// are left to whoever stores them (the stream writer numbers them itself, the
// test server counts them as the server does).

#include "libqvxcommon/core/LogEvent.h"

#include <cstdint>
#include <string_view>

namespace qvx::bench {

struct RecordMix {
    unsigned dataA = 45; // shares of each kind, out of their sum
    unsigned dataB = 45;
    unsigned lineStates = 10;
    std::uint64_t stepNs = 520833; // 19200 bit/s, 10 bits a character
};

// "A45,B45,L10" (any order, any part left out counts 0); false for anything else.
bool ParseRecordMix(std::string_view text, RecordMix& mix);

class RecordGenerator {
public:
    explicit RecordGenerator(const RecordMix& mix);

    // The next event, numbered from 0.
    qvx::common::LogEvent Next();
    std::uint64_t Made() const { return n_; }

private:
    RecordMix mix_;
    unsigned total_;
    std::uint64_t n_ = 0;
    std::uint8_t lines_ = 0;
    long long credits_[3] = {0, 0, 0};
};

} // namespace qvx::bench
