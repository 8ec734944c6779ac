/*
 * Collects time-stamped debug text in one shared buffer and moves it to a file or to standard
 * error. At level 0 or below Write and DumpBytes drop their input; at level 2 each Write flushes
 * at once, and at other positive levels the text waits until Flush is called. Buffer, Write and
 * Flush take the mutex themselves, while FlushLocked relies on its caller holding it.
 */
#include "device/BugTrace.h"

#include <cstdio>
#include <ctime>

namespace qvx::device {

BugTrace& BugTrace::Global()
{
    static BugTrace trace;
    return trace;
}

void BugTrace::Write(const std::string& text)
{
    if (level_ <= 0)
        return;
    std::lock_guard<std::mutex> lock(mutex_);
    buffer_ += TimeStamp() + " " + text + "\n";
    if (level_ == 2)
        FlushLocked();
}

void BugTrace::DumpBytes(const void* bytes, size_t length, long long position)
{
    if (level_ <= 0)
        return;
    if (position >= 0) {
        char text[64];
        std::snprintf(text, sizeof text, "\nBug/Error sequence at:0x%llx\n", position);
        Write(text);
    }
    // No lock is held here, because Write takes the mutex itself and std::mutex must not be locked
    // twice by one thread.
    Write(HexDump(bytes, length));
}

void BugTrace::Flush()
{
    std::lock_guard<std::mutex> lock(mutex_);
    FlushLocked();
}

std::string BugTrace::Buffer()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return buffer_;
}

void BugTrace::FlushLocked()
{
    if (buffer_.empty())
        return;
    if (fileName_.empty()) {
        std::fwrite(buffer_.data(), 1, buffer_.size(), stderr);
        std::fflush(stderr);
    } else if (FILE* f = std::fopen(fileName_.c_str(), "ab")) {
        std::fwrite(buffer_.data(), 1, buffer_.size(), f);
        std::fclose(f);
    }
    // Emptied on every path, also when the file could not be opened.
    buffer_.clear();
}

std::string BugTrace::HexDump(const void* bytes, size_t length)
{
    const auto* p = static_cast<const unsigned char*>(bytes);
    std::string out;
    char cell[32];
    for (size_t offset = 0; offset < length; offset += 16) {
        const size_t n = length - offset < 16 ? length - offset : 16;
        std::snprintf(cell, sizeof cell, "%08zX | ", offset);
        out += cell;
        for (size_t i = 0; i < n; ++i) {
            std::snprintf(cell, sizeof cell, "%02X ", p[offset + i]);
            out += cell;
        }
        // Pads a short last row so its text column lines up: 10 bytes leave 6 missing cells of 3
        // characters, so 18 blanks.
        out.append((16 - n) * 3, ' ');
        for (size_t i = 0; i < n; ++i) {
            const unsigned char c = p[offset + i];
            out += (c >= 0x20 && c <= 0x7E) ? static_cast<char>(c) : '.';
        }
        out += '\n';
    }
    return out;
}

std::string BugTrace::TimeStamp()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[16];
    std::snprintf(text, sizeof text, "[%02d:%02d:%02d] ", local.tm_hour, local.tm_min, local.tm_sec);
    return text;
}

} // namespace qvx::device
