/*
 * Sends buffered output to a descriptor and counts how far it got. SetFd sorts the descriptor into
 * pipe or regular file and zeroes the count, and WriteOut treats the two differently: pipe output
 * goes out in small pieces, while a failed file write is cut back. Both rest on WholeUnitsUpTo,
 * which works in stream positions; base_ turns such a position into a file offset. Failures leave
 * errno set, and Result turns the recorded error into a status.
 */
#include "libqvxcommon/stream/FdExportWriter.h"

#include "libqvxcommon/core/StopSignals.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <optional>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qvx::common {

FdExportWriter::FdExportWriter(int fd, std::size_t capacity) : ExportWriter(capacity)
{
    SetFd(fd);
}

void FdExportWriter::SetFd(int fd)
{
    fd_ = fd;
    written_ = 0;
    base_ = 0;
    marks_.clear();
    lastWrittenMark_ = 0;
    struct stat st {};
    pipe_ = false;
    regular_ = false;
    if (fd < 0 || ::fstat(fd, &st) != 0)
        return;
    pipe_ = S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode);
    regular_ = S_ISREG(st.st_mode);
    if (regular_) {
        const int flags = ::fcntl(fd, F_GETFL);
        const off_t at = ::lseek(fd, 0, SEEK_CUR);
        // With O_APPEND the kernel writes at the end of the file whatever the offset says, so the
        // stream begins at the current size. Otherwise it begins at the present offset, and a
        // failed lseek (-1) counts as 0.
        base_ = (flags >= 0 && (flags & O_APPEND)) ? st.st_size : std::max<off_t>(at, 0);
    }
    markUnits_ = markUnits_ && regular_;
}

void FdExportWriter::SetFixedUnits(std::size_t headerSize, std::size_t unitSize)
{
    headerSize_ = headerSize;
    unitSize_ = unitSize;
    markUnits_ = false;
}

// Depends on regular_, so it has to follow SetFd. unitSize_ goes to 0 because WholeUnitsUpTo looks
// at fixed units first.
void FdExportWriter::SetMarkedUnits()
{
    unitSize_ = 0;
    // Only a regular file is ever cut back; elsewhere the marks are not kept.
    markUnits_ = regular_;
}

uint64_t FdExportWriter::WholeUnitsUpTo(uint64_t position) const
{
    if (unitSize_ != 0) {
        if (position < headerSize_)
            return 0;
        // With a 3072-byte header and 24-byte units, position 5000 gives 1928 / 24 = 80 whole
        // units, so the result is 3072 + 1920 = 4992.
        return headerSize_ + (position - headerSize_) / unitSize_ * unitSize_;
    }
    if (markUnits_) {
        uint64_t whole = lastWrittenMark_;
        // Marks are stored in rising order, so the last one that fits is the nearest.
        for (uint64_t mark : marks_)
            if (mark <= position)
                whole = mark;
        return whole;
    }
    return position;
}

bool FdExportWriter::WaitForRoom()
{
    using Clock = std::chrono::steady_clock;
    // The deadline is local to the call, so the grace time starts afresh for each piece.
    std::optional<Clock::time_point> giveUpAt;
    for (;;) {
        int wait = kStopCheckIntervalMs;
        if (IsStopRequested()) {
            // A reader that is only slow (a busy machine) still gets the rest;
            // one that takes nothing for the whole grace time does not.
            if (!giveUpAt)
                giveUpAt = Clock::now() + std::chrono::milliseconds(kStopGraceMs);
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*giveUpAt - Clock::now());
            if (left.count() <= 0) {
                errno = ECANCELED;
                return false;
            }
            wait = static_cast<int>(std::min<std::int64_t>(left.count(), kStopCheckIntervalMs));
        }
        pollfd p{fd_, POLLOUT, 0};
        const int ready = ::poll(&p, 1, wait);
        if (ready > 0)
            return true; // writable, or an error the write will report
        if (ready < 0 && errno != EINTR)
            return true;
    }
}

void FdExportWriter::CutBack()
{
    // ftruncate and lseek may overwrite errno, and the caller still needs the reason of the failed
    // write.
    const int saved = errno;
    const uint64_t whole = WholeUnitsUpTo(written_);
    if (whole < written_ && ::ftruncate(fd_, static_cast<off_t>(base_ + static_cast<int64_t>(whole))) == 0) {
        ::lseek(fd_, static_cast<off_t>(base_ + static_cast<int64_t>(whole)), SEEK_SET);
        written_ = whole;
    }
    errno = saved;
}

StreamResult FdExportWriter::Result(ReaderGonePolicy policy, const std::string& path) const
{
    if (!Failed())
        return StreamResult{};
    StreamResult r;
    r.error = Error();
    r.path = path;
    if (Error() == EPIPE) {
        // The result is Ok here although Failed() stays true, so a caller that must know whether
        // everything went out has to ask Failed() as well.
        if (policy == ReaderGonePolicy::EndsQuietly)
            return StreamResult{};
        r.status = StreamStatus::ReaderGone;
    } else if (Error() == ECANCELED) {
        r.status = StreamStatus::StoppedWhileBlocked;
    } else {
        r.status = StreamStatus::WriteFailed;
    }
    return r;
}

bool FdExportWriter::WriteOut(const char* data, std::size_t size)
{
    if (fd_ < 0) {
        errno = EBADF;
        return false;
    }
    while (size > 0) {
        std::size_t piece = size;
        if (pipe_ && piece > kPipePiece) {
            piece = kPipePiece;
            const uint64_t end = WholeUnitsUpTo(written_ + piece);
            // When no unit ends inside the piece, it keeps its full size, so the loop still moves
            // on.
            if (end > written_)
                piece = static_cast<std::size_t>(end - written_);
        }
        if (pipe_ && giveUpOnStop_ && !WaitForRoom())
            return false;
        const ssize_t n = ::write(fd_, data, piece);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            if (regular_)
                CutBack();
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
        written_ += static_cast<uint64_t>(n);
    }
    if (markUnits_ && !marks_.empty()) {
        // A later cut needs no mark older than this one; dropping the rest keeps the list from
        // growing with the output.
        lastWrittenMark_ = marks_.back();
        marks_.clear();
    }
    return true;
}

} // namespace qvx::common
