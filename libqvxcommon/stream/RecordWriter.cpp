/*
 * Writes a record stream to a borrowed descriptor, an owned file or an atomic save. The opening
 * methods first call Restart, which finishes the previous output and clears its state, then pass
 * the new descriptor to SetFd. Data reaches WriteOut through the base class's buffer, and Finish
 * or Abandon settles what becomes of the file. finished_ guards against settling it twice.
 */
#include "libqvxcommon/stream/RecordWriter.h"

#include "libqvxcommon/stream/RecordReader.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace qvx::common {

namespace {

// 64-bit offsets on every platform; the rights follow the umask.
constexpr int kFileFlags = O_WRONLY | O_LARGEFILE;
constexpr unsigned kFileMode = 0666;

} // namespace

RecordWriter::RecordWriter(ReaderGonePolicy policy, std::size_t capacity) : RecordWriter(-1, policy, capacity) {}

RecordWriter::RecordWriter(int fd, ReaderGonePolicy policy, std::size_t capacity)
    : FdExportWriter(fd, capacity), policy_(policy)
{
    // Makes pipe pieces and cut-backs end on a whole event, or on the end of the header block.
    SetFixedUnits(RecordHeaderSize, sizeof(LogEvent));
}

// Finish has to run here: by the time the base destructor flushes, this class's WriteOut and its
// descriptor are gone. The outcome is lost, so a caller that needs it calls Finish itself.
RecordWriter::~RecordWriter()
{
    if (!finished_)
        Finish();
}

bool RecordWriter::CreateNew(const std::string& stem, const std::string& extension, NameSuffixStyle style,
                             long long& counter)
{
    Restart();
    NewFile file = CreateNewFile(stem, extension, style, counter, kFileFlags, kFileMode);
    if (file.fd < 0) {
        openResult_ = StreamResult{StreamStatus::CannotCreate, file.error, 0, file.path};
        return false;
    }
    ownedFd_ = file.fd;
    path_ = file.path;
    madeHere_ = true;
    SetFd(file.fd);
    return true;
}

bool RecordWriter::OpenFile(const std::string& path)
{
    Restart();
    const int fd = ::open(path.c_str(), kFileFlags | O_CREAT | O_TRUNC | O_CLOEXEC, kFileMode);
    if (fd < 0) {
        openResult_ = StreamResult{StreamStatus::CannotCreate, errno, 0, path};
        return false;
    }
    ownedFd_ = fd;
    path_ = path;
    SetFd(fd);
    return true;
}

bool RecordWriter::OpenFileKeepingContents(const std::string& path)
{
    Restart();
    int fd = ::open(path.c_str(), kFileFlags | O_CREAT | O_EXCL | O_CLOEXEC, kFileMode);
    // O_EXCL makes the open succeed only for a file that did not exist, so success proves that the
    // file was made here. Finish removes just such files when they stay unwritten.
    madeHere_ = fd >= 0;
    if (fd < 0 && errno == EEXIST) {
        fd = ::open(path.c_str(), kFileFlags | O_CLOEXEC);
    }
    if (fd < 0) {
        openResult_ = StreamResult{StreamStatus::CannotCreate, errno, 0, path};
        madeHere_ = false;
        return false;
    }
    ownedFd_ = fd;
    path_ = path;
    emptyBeforeWriting_ = !madeHere_;
    SetFd(fd);
    return true;
}

bool RecordWriter::WriteOut(const char* data, std::size_t size)
{
    if (emptyBeforeWriting_ && size > 0) {
        // Cleared first, so that only the first block empties the file; a later cut would destroy
        // what was just written.
        emptyBeforeWriting_ = false;
        // Only a regular file holds anything to cut (a fifo or a device does not).
        if (IsRegularFile() && ::ftruncate(Fd(), 0) != 0)
            return false;
    }
    return FdExportWriter::WriteOut(data, size);
}

bool RecordWriter::SaveAtomically(const std::string& path)
{
    Restart();
    auto file = std::make_unique<AtomicFile>();
    std::string error;
    if (!file->Open(path, error)) {
        openResult_ = StreamResult{StreamStatus::CannotCreate, errno, 0, path};
        return false;
    }
    // The AtomicFile keeps this descriptor, and ownedFd_ stays -1, so Finish and Abandon go
    // through Commit or Abort instead of closing it.
    SetFd(file->Fd());
    atomic_ = std::move(file);
    path_ = path;
    return true;
}

void RecordWriter::Restart()
{
    if (!finished_)
        Finish();
    finished_ = false;
    openResult_ = StreamResult{};
    path_.clear();
    emptyBeforeWriting_ = false;
    madeHere_ = false;
}

void RecordWriter::Abandon()
{
    if (finished_)
        return;
    finished_ = true;
    // The buffer is emptied before the descriptor is dropped, so the base destructor's flush has
    // nothing left to send.
    DropBuffered();
    SetFd(-1);
    if (atomic_) {
        atomic_->Abort();
        atomic_.reset();
    }
    if (ownedFd_ >= 0) {
        ::close(ownedFd_);
        ownedFd_ = -1;
        if (!path_.empty())
            ::unlink(path_.c_str());
    }
}

void RecordWriter::WriteHeader(const RecordReader& from)
{
    WriteHeader(from.PassedOnHeader());
}

StreamResult RecordWriter::Result() const
{
    // A failed open comes first, as later writes would only report a bad descriptor.
    if (!openResult_.IsOk())
        return openResult_;
    return FdExportWriter::Result(policy_, path_);
}

StreamResult RecordWriter::Finish()
{
    // A repeated call gives only Result(), which does not hold a commit or close error found
    // below; the first return value is the one to keep.
    if (finished_)
        return Result();
    finished_ = true;
    Flush();
    StreamResult result = Result();
    if (atomic_) {
        // Failed() is asked too, since a reader that went away may count as Ok although data is
        // missing, and such a save must not replace the target.
        if (result.IsOk() && !Failed()) {
            std::string error;
            if (!atomic_->Commit(error))
                result = StreamResult{StreamStatus::WriteFailed, errno, 0, path_};
        } else {
            atomic_->Abort();
        }
        atomic_.reset();
        SetFd(-1);
    }
    if (ownedFd_ >= 0) {
        // Taken before SetFd(-1) sets the count back to 0. It is also true when a full disk
        // stopped the first write inside the header: at 2000 of 3072 bytes the cut goes back to 0.
        const bool neverWritten = Written() == 0;
        // close can report a write error that came late; an earlier failure keeps its place as the
        // result.
        if (::close(ownedFd_) != 0 && result.IsOk())
            result = StreamResult{StreamStatus::WriteFailed, errno, 0, path_};
        ownedFd_ = -1;
        SetFd(-1);
        if (madeHere_ && neverWritten)
            ::unlink(path_.c_str());
    }
    return result;
}

} // namespace qvx::common
