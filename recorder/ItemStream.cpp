/*
 * Decodes four-byte items from a buffered window that runs from pos to len. Next() calls Fill()
 * only when fewer than four bytes remain, so an item split between two fifo reads is joined before
 * it is decoded.
 */
#include "recorder/ItemStream.h"

#include "device/Fifo.h"
#include "device/RawEventDecoder.h"
#include "libqvxcommon/core/LogEvent.h"

#include <cstdio>
#include <cstring>

namespace qvx::app {

ItemStream::ItemStream(zrb::Fifo& fifo_, device::RawEventDecoder& decoder_, bool debug_)
    : fifo(fifo_), decoder(decoder_), debug(debug_), buffer(kBlockSize)
{
}

bool ItemStream::Fill()
{
    // The unread tail moves to the front to make room: with pos 65534 and len 65536, two bytes
    // move and 65534 can be read.
    if (pos > 0) {
        std::memmove(buffer.data(), buffer.data() + pos, len - pos);
        len -= pos;
        pos = 0;
    }
    len += static_cast<std::size_t>(
        fifo.Read(reinterpret_cast<char*>(buffer.data() + len), static_cast<int>(buffer.size() - len)));
    return len >= 4;
}

bool ItemStream::Next(common::LogEvent& event, std::uint64_t& carry, bool nineBit, int& result)
{
    for (;;) {
        if (len - pos < 4 && !Fill()) {
            return false;
        }
        event = common::LogEvent();
        const int r = decoder.Decode(buffer.data() + pos, event, carry, nineBit);
        if (r < 0) {
            // Also covers an item whose second word is a start word: the
            // next try begins with that word.
            if (debug && !inResync) {
                std::fputs("Missing/invalid data! Try to resync\n", stderr);
            }
            inResync = true;
            pos += 2;
            ++skipped;
            continue;
        }
        inResync = false;
        pos += 4;
        result = r;
        return true;
    }
}

bool ItemStream::IsEmpty() const
{
    // Up to three leftover bytes count as empty, since they can never form an item without more
    // input.
    return len - pos < 4 && fifo.ReadAvailable() == 0;
}

void ItemStream::Discard()
{
    pos = len = 0;
}

} // namespace qvx::app
