#pragma once

#include "libqvxcommon/core/LogEvent.h"
#include "libqvxcommon/core/RecordHeader.h"
#include "libqvxcommon/stream/StreamResult.h"

#include <cstddef>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace qvx::common {

// The reader of the record stream and the record file: the 3072-byte header
// block, then 24-byte events. The stream tools read their standard input with
// it; the server's "open record" will read record files with it, and the
// RecordWriter beside it writes both.
//
// It reads in blocks. The header block goes into a RecordHeader (a block
// that does not parse leaves the defaults, and then the events are taken as
// the older layout); events of the older layout are converted once, in the
// buffer, so every caller sees current events; a partial last event is dropped
// and reported. Before a read that may wait for the peer (no input is waiting)
// it runs the before-wait hook: a tool flushes its output there, so each event
// reaches a live reader at once without a write per event.
class RecordReader {
public:
    enum class Status { Event, End, Partial, Error };

    static constexpr std::size_t kDefaultCapacity = 256 * 1024;

    // Reads the descriptor, which stays the caller's.
    explicit RecordReader(int fd, std::size_t capacity = kDefaultCapacity);
    // Reads nothing until Open.
    RecordReader();
    ~RecordReader();
    RecordReader(const RecordReader&) = delete;
    RecordReader& operator=(const RecordReader&) = delete;

    // A file by name; "-" is standard input. False with the reason in result.
    bool Open(const std::string& name, StreamResult& result);

    void SetBeforeWait(std::function<void()> hook) { beforeWait_ = std::move(hook); }

    // Reads and takes the header block. Ok, ShortHeader (the bytes that came)
    // or ReadFailed.
    StreamResult ReadHeader();
    // Instead of ReadHeader: the input holds no header block (the oldest record
    // files), so its events begin at the first byte, in the older layout, and
    // the header keeps the reader's defaults.
    void ReadWithoutHeader();
    const RecordHeaderBlock& HeaderBlock() const { return block_; }
    const RecordHeader& Header() const { return header_; }
    // Events are converted from the older layout ("highres" is not 1).
    bool ConvertsOldEvents() const { return convert_; }
    // The block holds no key of a record header, or no zero byte that ends its
    // text: the tools warn once.
    bool HeaderHasNoKnownKey() const { return noKnownKey_; }
    bool HeaderHasNoTerminator() const { return noTerminator_; }
    // The block to pass on: as read, with "highres:1" once the events were
    // converted, so the next reader does not convert them again.
    RecordHeaderBlock PassedOnHeader() const;

    // The next event. Partial: the input ended inside an event.
    Status Next(LogEvent& event)
    {
        if (converted_ - pos_ >= sizeof(LogEvent)) {
            std::memcpy(&event, buffer_.data() + pos_, sizeof(LogEvent));
            pos_ += sizeof(LogEvent);
            return Status::Event;
        }
        return NextSlow(event);
    }
    // All whole events waiting in the buffer (reading more when none waits),
    // as bytes that stay valid until the next read; they count as taken.
    // Status as for Next when there is none.
    Status Batch(const char*& data, std::size_t& count);

    // After Next or Batch gave End, Partial or Error: Ok, PartialEvent or
    // ReadFailed.
    StreamResult EndResult() const;
    // errno of a failed read, 0 when none failed.
    int Error() const { return error_; }

private:
    Status NextSlow(LogEvent& event);
    // Moves what is left to the front and reads more; false at end or error.
    bool Refill();
    // True when input is waiting, so a read would not block.
    bool InputWaiting() const;
    // Reads up to size bytes; fewer only at the end of input or on an error.
    std::size_t ReadBlock(void* target, std::size_t size);
    // Converts the whole events that came in since the last call.
    void ConvertNew();
    void TakeHeader();
    Status Ended() const;

    int fd_ = -1;
    bool ownsFd_ = false;
    std::string name_;
    std::vector<char> buffer_;
    std::size_t pos_ = 0;
    // Bytes before this are whole events as the callers see them.
    std::size_t converted_ = 0;
    std::size_t end_ = 0;
    bool ended_ = false;
    int error_ = 0;
    std::function<void()> beforeWait_;

    bool headerTaken_ = false;
    RecordHeaderBlock block_{};
    RecordHeader header_;
    bool convert_ = false;
    bool noKnownKey_ = false;
    bool noTerminator_ = false;
};

} // namespace qvx::common
