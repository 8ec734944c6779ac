#pragma once

#include "libqvxcommon/core/LogEvent.h"
#include "libqvxcommon/core/RecordHeader.h"
#include "libqvxcommon/files/AtomicFile.h"
#include "libqvxcommon/files/FreeFileName.h"
#include "libqvxcommon/stream/FdExportWriter.h"
#include "libqvxcommon/stream/StreamResult.h"

#include <memory>
#include <string>

namespace qvx::common {

class RecordReader;

// The writer of the record stream and the record file: the header block (passed
// on from a RecordReader, or built by the recorder), then whole events. It
// writes to a descriptor (standard output), a new file made under the free-name
// rule, a file created or truncated, or a safe save that replaces a file only
// when all of it is written; the server's "save record" will save through it.
// Writes are checked and never split an event (see FdExportWriter: pipe pieces,
// a full disk cut back to the last whole event, the stop check of a blocked
// output). What a reader that went away means is the program's policy.
class RecordWriter : public FdExportWriter {
public:
    explicit RecordWriter(ReaderGonePolicy policy = ReaderGonePolicy::EndsQuietly, std::size_t capacity = 256 * 1024);
    // Writes to a descriptor that stays the caller's.
    explicit RecordWriter(int fd, ReaderGonePolicy policy = ReaderGonePolicy::EndsQuietly,
                          std::size_t capacity = 256 * 1024);
    ~RecordWriter() override;

    // Opening; each gives false with the reason in Result(). The writer can
    // go on to another file: an output still open is finished first.
    // A file that did not exist, under the first free name (see CreateNewFile).
    bool CreateNew(const std::string& stem, const std::string& extension, NameSuffixStyle style, long long& counter);
    // The file, created or truncated.
    bool OpenFile(const std::string& path);
    // The file, created, or opened without losing what it holds: it is cut to
    // nothing just before the first byte is written (the recorder, whose
    // recording may fail before it has anything to write).
    bool OpenFileKeepingContents(const std::string& path);
    // A safe save over path: the file is replaced only when Finish succeeds.
    bool SaveAtomically(const std::string& path);
    // The file written (after a numbered name); empty for a descriptor.
    const std::string& Path() const { return path_; }

    void WriteHeader(const RecordHeaderBlock& block) { PutBytes(block.data(), block.size()); }
    // The reader's block as it passes it on (with "highres:1" after a conversion).
    void WriteHeader(const RecordReader& from);
    void WriteEvent(const LogEvent& event) { PutRaw(event); }
    // count events lying back to back (a run straight from a reader's buffer).
    void WriteEvents(const char* data, std::size_t count) { PutLarge(data, count * sizeof(LogEvent)); }

    // True once nothing more can be written (a failure, or the reader went away).
    bool Broken() const { return Failed(); }
    // Flushes; a file is closed (a safe save committed), and a file that this
    // writer made and never wrote to is removed again. The outcome under the
    // policy: a reader that went away is Ok for EndsQuietly. Finish once.
    StreamResult Finish();
    // Gives the output up (a user's abort): a safe save leaves its target as it
    // was; a file opened or created here is removed. Nothing more is written.
    void Abandon();
    // The outcome so far, under the policy.
    StreamResult Result() const;

protected:
    bool WriteOut(const char* data, std::size_t size) override;

private:
    void Restart();

    ReaderGonePolicy policy_;
    int ownedFd_ = -1;
    std::unique_ptr<AtomicFile> atomic_;
    std::string path_;
    StreamResult openResult_;
    bool finished_ = false;
    bool emptyBeforeWriting_ = false;
    bool madeHere_ = false;
};

} // namespace qvx::common
