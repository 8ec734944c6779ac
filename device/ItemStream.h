#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace zrb {
class Fifo;
}
namespace qvx::common {
class LogEvent;
}

namespace qvx::device {

class RawEventDecoder;

// The analyzer's word stream as items, taken from the fifo into a receive
// buffer and decoded in place. An item that does not decode (a lost or damaged
// 16-bit word) costs only itself: the stream moves on by the one or two bytes
// the decoder names and tries again, so one lost word never takes the rest of
// the recording with it, and a stream that starts one byte off finds the word
// boundary. The recorder and the server's pump both read through this loop.
class ItemStream {
public:
    static constexpr std::size_t kBlockSize = 1 << 16;

    // What a realignment step reports: the decoder's result, where in the
    // buffered bytes it happened, the bytes the last take put into the buffer
    // (from its start), and whether it begins a run of skips.
    struct Resync {
        int result;
        std::size_t position;
        const std::uint8_t* buffer;
        std::size_t taken;
        bool first;
    };
    using ResyncReport = std::function<void(const Resync&)>;

    ItemStream(zrb::Fifo& fifo, RawEventDecoder& decoder, std::size_t blockSize = kBlockSize);

    // Called for every realignment step (debug output); none by default.
    void SetResyncReport(ResyncReport report) { report_ = std::move(report); }

    // Decodes the next item into event, taking from the fifo when fewer than
    // 4 bytes are buffered; false when the fifo has no whole item either.
    // result is the decoder's non-negative result (event or consumed).
    bool Next(common::LogEvent& event, std::uint64_t& carry, bool nineBit, int& result);

    // The same without touching the fifo: for a consumer that takes once per
    // round (Take) and then decodes what it got.
    bool NextBuffered(common::LogEvent& event, std::uint64_t& carry, bool nineBit, int& result);
    // What NextBlock decoded: events in a row, and whether a marker ended them.
    struct Block {
        std::size_t events = 0;
        bool marker = false;
    };
    // NextBuffered for many items in one pass: the buffered items' events
    // go into `out`, in order, up to `max`; a consumed item that is a marker
    // (EventMarkerValue and above: values, start time, record and link
    // state) ends the block and goes into `marker`, after the events before
    // it. The other consumed items (valid states, carries, error flags) only
    // change the decoder's state, as they do in NextBuffered.
    Block NextBlock(common::LogEvent* out, std::size_t max, common::LogEvent& marker, std::uint64_t& carry,
                    bool nineBit);
    // Moves the undecoded rest to the buffer's start and reads once from the
    // fifo into the free room; returns the bytes read.
    std::size_t Take();

    // Bytes skipped to realign so far.
    std::uint64_t SkippedBytes() const { return skipped_; }
    // Bytes buffered and not decoded yet.
    // True when the fifo holds nothing to take (a look at its two indices).
    bool FifoEmpty() const;
    std::size_t Buffered() const { return len_ - pos_; }
    // Nothing buffered here and nothing in the fifo.
    bool IsEmpty() const;
    // Drops what is buffered (the consumer gives up, or a new stream begins).
    void Discard();

private:
    zrb::Fifo& fifo_;
    RawEventDecoder& decoder_;
    ResyncReport report_;
    std::vector<std::uint8_t> buffer_;
    std::size_t pos_ = 0;
    std::size_t len_ = 0;
    std::size_t taken_ = 0;
    std::uint64_t skipped_ = 0;
    bool inResync_ = false;
};

} // namespace qvx::device
