#pragma once

#include "libqvxcommon/core/LogEvent.h"

#include <cstddef>
#include <cstring>
#include <functional>
#include <vector>

namespace qvx::app {

using qvx::common::LogEvent;

// Buffered reader of the record stream on a file descriptor. Before a read
// that may wait for the peer (no input is waiting) it runs the before-wait
// hook: the tools flush their output there, so each event reaches a live
// reader at once without a write per event or per read.
class RecordInput {
public:
    enum class Status { Event, End, Partial, Error };

    explicit RecordInput(int fd, std::size_t capacity = 256 * 1024);

    void SetBeforeWait(std::function<void()> hook) { beforeWait_ = std::move(hook); }

    // Reads up to size bytes; fewer only at the end of input or on an error.
    std::size_t ReadBlock(void* target, std::size_t size);

    // The next 24-byte event. Partial: the input ended inside an event.
    Status Next(LogEvent& event)
    {
        if (end_ - pos_ >= sizeof(LogEvent)) {
            std::memcpy(&event, buffer_.data() + pos_, sizeof(LogEvent));
            pos_ += sizeof(LogEvent);
            return Status::Event;
        }
        return NextSlow(event);
    }

    // All whole events waiting in the buffer (reading more when none waits), as
    // bytes that stay valid until the next read; they count as taken. Status
    // as for Next when there is none.
    Status Batch(const char*& data, std::size_t& count);

    // errno of a failed read, 0 when none failed.
    int Error() const { return error_; }

private:
    Status NextSlow(LogEvent& event);
    // Moves what is left to the front and reads more; false at end or error.
    bool Refill();
    // True when input is waiting, so a read would not block.
    bool InputWaiting() const;

    int fd_;
    std::vector<char> buffer_;
    std::size_t pos_ = 0;
    std::size_t end_ = 0;
    bool ended_ = false;
    int error_ = 0;
    std::function<void()> beforeWait_;
};

} // namespace qvx::app
