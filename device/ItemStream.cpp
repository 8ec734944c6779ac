#include "device/ItemStream.h"

#include "device/Fifo.h"
#include "device/RawEventDecoder.h"
#include "libqvxcommon/core/LogEvent.h"

#include <cstring>

namespace qvx::device {

ItemStream::ItemStream(zrb::Fifo& fifo, RawEventDecoder& decoder, std::size_t blockSize)
    : fifo_(fifo), decoder_(decoder), buffer_(blockSize < 4 ? 4 : blockSize)
{
}

bool ItemStream::FifoEmpty() const
{
    return fifo_.ReadAvailable() == 0;
}

std::size_t ItemStream::Take()
{
    if (pos_ > 0) {
        std::memmove(buffer_.data(), buffer_.data() + pos_, len_ - pos_);
        len_ -= pos_;
        pos_ = 0;
    }
    const int n = fifo_.Read(reinterpret_cast<char*>(buffer_.data() + len_), static_cast<int>(buffer_.size() - len_));
    const std::size_t got = n > 0 ? static_cast<std::size_t>(n) : 0;
    len_ += got;
    taken_ = len_;
    return got;
}

bool ItemStream::NextBuffered(common::LogEvent& event, std::uint64_t& carry, bool nineBit, int& result)
{
    while (len_ - pos_ >= 4) {
        event = common::LogEvent();
        const int r = decoder_.Decode(buffer_.data() + pos_, event, carry, nineBit);
        if (r >= 0) {
            inResync_ = false;
            pos_ += 4;
            result = r;
            return true;
        }
        // -1: no start word here, try the next byte; -2: a start word without
        // its time word, so the next try begins with the word after it (the
        // next item's start word when a word was lost).
        if (report_)
            report_(Resync{r, pos_, buffer_.data(), taken_, !inResync_});
        inResync_ = true;
        const std::size_t step = r == RawEventDecoder::kNoStartWord ? 1 : 2;
        pos_ += step;
        skipped_ += step;
    }
    return false;
}

ItemStream::Block ItemStream::NextBlock(common::LogEvent* out, std::size_t max, common::LogEvent& marker,
                                        std::uint64_t& carry, bool nineBit)
{
    Block block;
    const std::uint8_t* data = buffer_.data();
    std::size_t pos = pos_;
    const std::size_t len = len_;
    // Locals: the carry, the resync flag and each event stay in registers
    // (stores into `out` could alias members), and an event is stored whole.
    std::uint64_t periods = carry;
    bool inResync = inResync_;
    while (block.events < max && len - pos >= 4) {
        common::LogEvent event;
        const int r = decoder_.Decode(data + pos, event, periods, nineBit);
        if (r >= 0) {
            inResync = false;
            pos += 4;
            if (r == RawEventDecoder::kEvent) {
                out[block.events++] = event;
                continue;
            }
            if (event.Type() >= common::EventMarkerValue) {
                marker = event;
                block.marker = true;
                break;
            }
            continue;
        }
        // As in NextBuffered.
        if (report_)
            report_(Resync{r, pos, data, taken_, !inResync});
        inResync = true;
        const std::size_t step = r == RawEventDecoder::kNoStartWord ? 1 : 2;
        pos += step;
        skipped_ += step;
    }
    pos_ = pos;
    inResync_ = inResync;
    carry = periods;
    return block;
}

bool ItemStream::Next(common::LogEvent& event, std::uint64_t& carry, bool nineBit, int& result)
{
    for (;;) {
        if (NextBuffered(event, carry, nineBit, result))
            return true;
        if (Take() == 0)
            return false;
    }
}

bool ItemStream::IsEmpty() const
{
    return len_ - pos_ < 4 && fifo_.ReadAvailable() == 0;
}

void ItemStream::Discard()
{
    pos_ = len_ = taken_ = 0;
}

} // namespace qvx::device
