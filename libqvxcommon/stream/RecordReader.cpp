/*
 * Turns a descriptor's bytes into a header block and current-layout events through one buffer.
 * Refill reads, ConvertNew rewrites older events in place, and Next or Batch hands them out. Once
 * the header is taken, pos_ <= converted_ <= end_ holds: bytes up to converted_ are ready events,
 * and those after it are the start of an event still coming in. ReadHeader has to succeed, or
 * ReadWithoutHeader has to run, before events are asked for.
 */
#include "libqvxcommon/stream/RecordReader.h"

#include "libqvxcommon/core/KeyValueText.h"

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <string_view>
#include <unistd.h>

namespace qvx::common {

namespace {

constexpr std::size_t kEventSize = sizeof(LogEvent);

// Every key a record header may hold.
const char* const kHeaderKeys[] = {
    "analyzer",       "auxio1",    "auxio2",       "baudrate", "bitrate",     "buswiring", "configfile",
    "datalen",        "eventmask", "fw",           "highres",  "invertasync", "lls",       "manchestertype",
    "msbfirst",       "os",        "parity",       "region0",  "region1",     "region2",   "region3",
    "region4",        "region5",   "region6",      "region7",  "revertasync", "sn",        "ssiclockdelay",
    "ssidoubleframe", "starttime", "transmission", "version",  "vls",
};

bool IsHeaderKey(const std::string& key)
{
    for (const char* known : kHeaderKeys)
        if (key == known)
            return true;
    return false;
}

// The text ends at the first zero byte, or at the end of the block when there is none, so a block
// without a terminator is not read past its end.
std::string_view BlockText(const RecordHeaderBlock& block)
{
    const void* zero = std::memchr(block.data(), '\0', block.size());
    const std::size_t length =
        zero ? static_cast<std::size_t>(static_cast<const char*>(zero) - block.data()) : block.size();
    return std::string_view(block.data(), length);
}

} // namespace

// The lower limit leaves Refill room to read: it is called with less than one event unread. A read
// into a full buffer would return 0 and look like the end of the input.
RecordReader::RecordReader(int fd, std::size_t capacity) : fd_(fd), buffer_(capacity < 4096 ? 4096 : capacity) {}

RecordReader::RecordReader() : RecordReader(-1) {}

RecordReader::~RecordReader()
{
    if (ownsFd_)
        ::close(fd_);
}

bool RecordReader::Open(const std::string& name, StreamResult& result)
{
    if (ownsFd_)
        ::close(fd_);
    ownsFd_ = false;
    name_.clear();
    if (name == "-") {
        // Standard input is not owned, so it is not closed later, and name_ stays empty, which
        // makes the messages say "the input".
        fd_ = 0;
        return true;
    }
    fd_ = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) {
        result = StreamResult{StreamStatus::CannotOpen, errno, 0, name};
        return false;
    }
    ownsFd_ = true;
    name_ = name;
    return true;
}

// A zero timeout makes poll answer at once. A hang-up without data does not count as waiting
// input, so the hook also runs before the read that finds the end.
bool RecordReader::InputWaiting() const
{
    pollfd p{fd_, POLLIN, 0};
    return ::poll(&p, 1, 0) == 1 && (p.revents & POLLIN) != 0;
}

bool RecordReader::Refill()
{
    if (ended_)
        return false;
    if (pos_ > 0) {
        std::memmove(buffer_.data(), buffer_.data() + pos_, end_ - pos_);
        end_ -= pos_;
        // While the header is being read, converted_ is still 0 and pos_ is ahead of it; the clamp
        // keeps the unsigned value from wrapping around.
        converted_ -= converted_ >= pos_ ? pos_ : converted_;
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
            ConvertNew();
            return true;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            error_ = errno;
        // Set for an error as well as for the end, so the input is not read again after either.
        ended_ = true;
        return false;
    }
}

void RecordReader::ConvertNew()
{
    if (!headerTaken_)
        return; // nothing counts as an event before the header block is taken
    // Only whole events count. With converted_ at 0 and 100 bytes in the buffer, whole is 96; the
    // last 4 bytes wait for the next read. Moving converted_ on afterwards is what keeps an event
    // from being converted twice.
    const std::size_t whole = converted_ + (end_ - converted_) / kEventSize * kEventSize;
    if (convert_) {
        for (std::size_t at = converted_; at < whole; at += kEventSize) {
            LogEvent event;
            event.FromOldEvent(LogEvent::FromBytes(buffer_.data() + at));
            event.CopyTo(buffer_.data() + at);
        }
    }
    converted_ = whole;
}

std::size_t RecordReader::ReadBlock(void* target, std::size_t size)
{
    char* out = static_cast<char*>(target);
    std::size_t done = 0;
    while (done < size) {
        // The buffer is refilled only when it is empty, so bytes read beyond the block stay in it
        // for the events.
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

StreamResult RecordReader::ReadHeader()
{
    const std::size_t got = ReadBlock(block_.data(), block_.size());
    if (got < block_.size()) {
        if (error_ != 0)
            return StreamResult{StreamStatus::ReadFailed, error_, got, name_};
        return StreamResult{StreamStatus::ShortHeader, 0, got, name_};
    }
    TakeHeader();
    headerTaken_ = true;
    // The read that brought the header may have brought events too. They start at pos_ and were
    // skipped by ConvertNew until now, so they are converted here.
    converted_ = pos_;
    ConvertNew();
    return StreamResult{};
}

// Takes the place of ReadHeader and consumes nothing. noTerminator_ is false because there is no
// block text to judge.
void RecordReader::ReadWithoutHeader()
{
    header_ = RecordHeader();
    block_ = RecordHeaderBlock{};
    noKnownKey_ = true;
    noTerminator_ = false;
    convert_ = true;
    headerTaken_ = true;
    converted_ = pos_;
    ConvertNew();
}

void RecordReader::TakeHeader()
{
    header_ = RecordHeader();
    header_.Read(block_.data(), block_.size()); // a block that does not parse leaves the defaults
    KeyValueText keys("\n", ':');
    keys.Parse(BlockText(block_));
    // The configuration path counts even in a block whose version is unknown.
    if (keys.Has("configfile") && !header_.HasConfigFile())
        header_.SetConfigFile(keys.Get("configfile"));
    // One known key is enough to clear this; unknown keys beside it do not matter.
    noKnownKey_ = true;
    for (const auto& [key, value] : keys.Entries())
        if (IsHeaderKey(key))
            noKnownKey_ = false;
    noTerminator_ = std::memchr(block_.data(), '\0', block_.size()) == nullptr;
    convert_ = header_.HighRes() != 1;
}

// Copies the text line by line and changes only the "highres:" lines, keeping each one's line
// ending: "highres:0\r\n" becomes "highres:1\r\n". Without a conversion the block goes on byte for
// byte.
RecordHeaderBlock RecordReader::PassedOnHeader() const
{
    if (!convert_)
        return block_;
    const std::string text(BlockText(block_));
    std::string out;
    bool replaced = false;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t eol = text.find('\n', pos);
        std::size_t next = eol == std::string::npos ? text.size() : eol + 1;
        std::string line = text.substr(pos, next - pos);
        if (line.rfind("highres:", 0) == 0) {
            bool crlf = line.size() >= 2 && line[line.size() - 2] == '\r';
            bool lf = !line.empty() && line.back() == '\n';
            line = std::string("highres:1") + (crlf ? "\r\n" : lf ? "\n" : "");
            replaced = true;
        }
        out += line;
        pos = next;
    }
    if (!replaced) {
        // Without this newline the added key would be glued to an unfinished last line, as in
        // "sn:12highres:1".
        if (!out.empty() && out.back() != '\n')
            out += '\n';
        out += "highres:1\n";
    }
    // A text without room for the change (the block's last byte stays zero) stays as read.
    RecordHeaderBlock block{};
    if (!PadHeaderText(out, block))
        return block_;
    return block;
}

RecordReader::Status RecordReader::Ended() const
{
    // The error comes first: bytes of a cut-off event may also be left over, but the failed read
    // is the reason for them.
    if (error_ != 0)
        return Status::Error;
    return end_ == pos_ ? Status::End : Status::Partial;
}

RecordReader::Status RecordReader::Batch(const char*& data, std::size_t& count)
{
    // A loop, because one read from a pipe may bring less than a whole event. With 100 bytes ready
    // to read after the header, count becomes 4, pos_ moves on by 96 and 4 bytes stay behind.
    while (converted_ - pos_ < kEventSize) {
        if (!Refill())
            return Ended();
    }
    count = (converted_ - pos_) / kEventSize;
    data = buffer_.data() + pos_;
    pos_ += count * kEventSize;
    return Status::Event;
}

RecordReader::Status RecordReader::NextSlow(LogEvent& event)
{
    while (converted_ - pos_ < kEventSize) {
        if (!Refill())
            return Ended();
    }
    std::memcpy(&event, buffer_.data() + pos_, kEventSize);
    pos_ += kEventSize;
    return Status::Event;
}

// For a partial event the result carries the number of leftover bytes, from 1 to 23.
StreamResult RecordReader::EndResult() const
{
    if (!ended_)
        return StreamResult{}; // the caller stopped early
    switch (Ended()) {
        case Status::Error: return StreamResult{StreamStatus::ReadFailed, error_, 0, name_};
        case Status::Partial: return StreamResult{StreamStatus::PartialEvent, 0, end_ - pos_, name_};
        default: return StreamResult{};
    }
}

} // namespace qvx::common
