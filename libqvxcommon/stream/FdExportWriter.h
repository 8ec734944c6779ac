#pragma once

#include "libqvxcommon/stream/ExportWriter.h"
#include "libqvxcommon/stream/StreamResult.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qvx::common {

// The buffered writer to a file descriptor (standard output, a pipe, a file).
// Every write is checked and retried after EINTR and short writes. Into a pipe
// it writes pieces of at most kPipePiece bytes, within PIPE_BUF, so each piece
// goes in whole or not at all; with whole units set, a piece also ends on a
// unit. After a failed write to a regular file (a full disk) the file is cut
// back to its last whole unit, so it never ends inside an event or a row.
// The descriptor stays the caller's.
class FdExportWriter : public ExportWriter {
public:
    // 170 events of 24 bytes; the header block and 42 events fill one as well.
    static constexpr std::size_t kPipePiece = 4080;
    explicit FdExportWriter(int fd = -1, std::size_t capacity = 256 * 1024);
    ~FdExportWriter() override { Flush(); }

    // A new output; its count of written bytes starts at 0.
    void SetFd(int fd);
    int Fd() const { return fd_; }
    bool IsPipe() const { return pipe_; }
    bool IsRegularFile() const { return regular_; }
    // Bytes handed to the descriptor so far.
    uint64_t Written() const { return written_; }

    // On (the recorder, which stops at the first signal): a blocked output is
    // waited for with poll() in slices of at most kStopCheckIntervalMs,
    // looking at IsStopRequested between them, so a stop is seen even while
    // the reader takes nothing. Once it is set, each piece still waits up to
    // kStopGraceMs for room; a reader that takes nothing for that long gets
    // no more (Error() ECANCELED). Off (the stream tools, which finish their
    // input after the first signal): a blocked write waits.
    void GiveUpOnStop(bool on) { giveUpOnStop_ = on; }
    static constexpr int kStopGraceMs = 3000;

    // Whole units of a record stream: a header block of headerSize bytes, then
    // units of unitSize bytes.
    void SetFixedUnits(std::size_t headerSize, std::size_t unitSize);
    // Units of any length (rows): the caller marks the end of each one.
    void MarkUnitEnd()
    {
        if (markUnits_)
            marks_.push_back(written_ + Buffered());
    }
    void SetMarkedUnits();

    // The outcome of the writes so far under the program's policy; path names
    // the output in the message.
    StreamResult Result(ReaderGonePolicy policy, const std::string& path = {}) const;

protected:
    bool WriteOut(const char* data, std::size_t size) override;

private:
    // The end of the last whole unit at or before the stream position.
    uint64_t WholeUnitsUpTo(uint64_t position) const;
    // Waits until a piece can be written at once; false when it gave up after
    // a stop (errno ECANCELED).
    bool WaitForRoom();
    // After a failed write to a regular file: back to the last whole unit.
    void CutBack();

    int fd_ = -1;
    bool pipe_ = false;
    bool regular_ = false;
    // Where the stream began in a regular file (a file opened for appending).
    int64_t base_ = 0;
    uint64_t written_ = 0;
    bool giveUpOnStop_ = false;
    std::size_t headerSize_ = 0;
    std::size_t unitSize_ = 0;
    bool markUnits_ = false;
    // Unit ends not yet known to be written, and the last one that is.
    std::vector<uint64_t> marks_;
    uint64_t lastWrittenMark_ = 0;
};

} // namespace qvx::common
