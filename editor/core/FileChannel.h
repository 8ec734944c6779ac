#pragma once
// The file channel: the server writes script names into the editor's standard
// input, each ended by one NUL byte and no line end. The editor moves that pipe
// to a private descriptor at start (close-on-exec, so no program it starts
// inherits it) and puts the null device on standard input, so a script's
// io.read reads nothing.

#include <cstddef>
#include <string>
#include <vector>

namespace qvx::editor {

// Splits what arrives at every NUL. A read may hold several names or part of
// one: the part is kept until its NUL comes. A name that grows beyond the
// limit without its NUL is dropped up to the next NUL.
class FileChannelReader {
public:
    static constexpr std::size_t kMaxNameBytes = 4096;

    // The names that the bytes complete, in order; empty names are skipped.
    std::vector<std::string> Feed(const char* bytes, std::size_t count);
    // Bytes of an unfinished name.
    std::size_t Pending() const { return pending_.size(); }

private:
    std::string pending_;
    bool dropping_ = false;
};

// The descriptor side. Every Poll reads what waits without blocking.
class FileChannel {
public:
    // At most this much per poll, as the server's side expects.
    static constexpr std::size_t kReadBytes = 1023;

    FileChannel() = default;
    // Takes over an open descriptor (a test's pipe end); closed by the channel.
    explicit FileChannel(int fd);
    ~FileChannel();
    FileChannel(const FileChannel&) = delete;
    FileChannel& operator=(const FileChannel&) = delete;

    // Moves standard input to a private close-on-exec descriptor and opens
    // the null device as standard input. A standard input that is closed
    // gives a channel that is already at its end.
    static FileChannel TakeStandardInput();
    FileChannel(FileChannel&& other) noexcept;

    // The names completed by what waits now; nothing when nothing waits. At
    // the end of input (the server went away) or on an error the descriptor
    // is closed and later polls do nothing, so the channel never spins.
    std::vector<std::string> Poll();
    bool IsOpen() const { return fd_ >= 0; }
    int Fd() const { return fd_; }

private:
    void Close();

    int fd_ = -1;
    FileChannelReader reader_;
};

} // namespace qvx::editor
