#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zrb {
class Fifo;
}
namespace qvx::common {
class LogEvent;
}
namespace qvx::device {
class RawEventDecoder;
}

namespace qvx::app {

// The analyzer's word stream as items, taken from the fifo in blocks. An item
// that does not decode (a lost or damaged 16-bit word) costs one word: the
// stream moves on by two bytes and tries again, so one lost word never takes
// the rest of the recording with it.
class ItemStream {
public:
    static constexpr std::size_t kBlockSize = 1 << 16;

    ItemStream(zrb::Fifo& fifo, device::RawEventDecoder& decoder, bool debug);

    // Decodes the next item into event; false when fewer than 4 bytes are
    // waiting. result is the decoder's non-negative result (event or consumed).
    bool Next(common::LogEvent& event, std::uint64_t& carry, bool nineBit, int& result);

    // Words skipped to realign so far.
    std::uint64_t SkippedWords() const { return skipped; }
    // Nothing buffered here and nothing in the fifo.
    bool IsEmpty() const;
    // Drops what is buffered (the consumer gives up).
    void Discard();

private:
    bool Fill();

    zrb::Fifo& fifo;
    device::RawEventDecoder& decoder;
    bool debug;
    std::vector<std::uint8_t> buffer;
    std::size_t pos = 0;
    std::size_t len = 0;
    std::uint64_t skipped = 0;
    bool inResync = false;
};

} // namespace qvx::app
