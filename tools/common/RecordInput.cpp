/*
 * Hands out events and raw blocks from one buffer, in which pos_ to end_ marks the bytes read but
 * not yet taken. The taking methods call Refill when too little is left, and it makes room, runs
 * the hook if needed and reads. Once the end or an error is met, no further read is tried.
 */
#include "tools/common/RecordInput.h"

#include <cerrno>
#include <poll.h>
#include <unistd.h>

namespace qvx::app {

// The lower bound leaves room for whole events and keeps read from being asked for zero bytes,
// whose result of 0 would pass for the end.
RecordInput::RecordInput(int fd, std::size_t capacity) : fd_(fd), buffer_(capacity < 4096 ? 4096 : capacity) {}

bool RecordInput::Refill()
{
    if (ended_)
        return false;
    // Makes room behind the leftover, which is less than one event here; this also overwrites
    // bytes that Batch handed out.
    if (pos_ > 0) {
        std::memmove(buffer_.data(), buffer_.data() + pos_, end_ - pos_);
        end_ -= pos_;
        pos_ = 0;
    }
    // Input that is already waiting (always so for a file) is read without a
    // flush; only a read that may block hands the output on first.
    if (beforeWait_ && !InputWaiting())
        beforeWait_();
    for (;;) {
        ssize_t n = ::read(fd_, buffer_.data() + end_, buffer_.size() - end_);
        if (n > 0) {
            end_ += static_cast<std::size_t>(n);
            return true;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            error_ = errno;
        ended_ = true;
        return false;
    }
}

bool RecordInput::InputWaiting() const
{
    pollfd p{fd_, POLLIN, 0};
    return ::poll(&p, 1, 0) == 1 && (p.revents & POLLIN) != 0;
}

std::size_t RecordInput::ReadBlock(void* target, std::size_t size)
{
    char* out = static_cast<char*>(target);
    std::size_t done = 0;
    while (done < size) {
        if (pos_ == end_ && !Refill())
            break;
        std::size_t n = end_ - pos_;
        if (n > size - done)
            n = size - done;
        std::memcpy(out + done, buffer_.data() + pos_, n);
        pos_ += n;
        done += n;
    }
    return done;
}

RecordInput::Status RecordInput::Batch(const char*& data, std::size_t& count)
{
    while (end_ - pos_ < sizeof(LogEvent)) {
        if (!Refill()) {
            if (error_ != 0)
                return Status::Error;
            return end_ == pos_ ? Status::End : Status::Partial;
        }
    }
    // With 100 bytes waiting, 4 events or 96 bytes are taken and 4 bytes stay for the next call.
    count = (end_ - pos_) / sizeof(LogEvent);
    data = buffer_.data() + pos_;
    pos_ += count * sizeof(LogEvent);
    return Status::Event;
}

RecordInput::Status RecordInput::NextSlow(LogEvent& event)
{
    while (end_ - pos_ < sizeof(LogEvent)) {
        if (!Refill()) {
            if (error_ != 0)
                return Status::Error;
            return end_ == pos_ ? Status::End : Status::Partial;
        }
    }
    std::memcpy(&event, buffer_.data() + pos_, sizeof(LogEvent));
    pos_ += sizeof(LogEvent);
    return Status::Event;
}

} // namespace qvx::app
