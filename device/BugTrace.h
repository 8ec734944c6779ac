#pragma once

#include <cstddef>
#include <mutex>
#include <string>

namespace qvx::device {

// The process-wide debug trace: time-stamped lines collected in a buffer and
// appended to the trace file, or, without a file name, written to standard error
// (standard output may carry a record stream).
class BugTrace {
public:
    static BugTrace& Global();

    bool Enabled() const { return level_ > 0; }
    int Level() const { return level_; }
    // Set once, before any reader thread runs.
    void SetLevel(int level) { level_ = level; }
    void SetFileName(const std::string& path) { fileName_ = path; }
    const std::string& FileName() const { return fileName_; }

    void Write(const std::string& text);
    void DumpBytes(const void* bytes, size_t length, long long position);
    void Flush();
    std::string Buffer();

    static std::string HexDump(const void* bytes, size_t length);
    static std::string TimeStamp();

private:
    void FlushLocked();

    int level_ = 0;
    std::string fileName_;
    std::string buffer_;
    std::mutex mutex_;
};

} // namespace qvx::device
