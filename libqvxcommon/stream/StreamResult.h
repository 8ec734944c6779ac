#pragma once

#include <cstdint>
#include <string>

namespace qvx::common {

// How reading or writing a record stream ended.
enum class StreamStatus {
    Ok,
    // The input ended inside the header block; bytes: how many it held.
    ShortHeader,
    // The input ended inside an event; bytes: how many of it came. The whole
    // events before it were taken: a warning, not an error.
    PartialEvent,
    // A read failed (error: errno; EISDIR for a folder on standard input).
    ReadFailed,
    // An input file cannot be opened (error, path).
    CannotOpen,
    // The reader of the output went away (EPIPE). An error only where the
    // program's policy says so (the recorder); a stream tool then ends quietly.
    ReaderGone,
    // A write failed (error: errno; a full disk). path: the output file, if any.
    WriteFailed,
    // A stop came while the output took nothing; the rest was given up.
    StoppedWhileBlocked,
    // A new output file cannot be created (error, path).
    CannotCreate,
};

// What a reader of the output that went away means to a program.
enum class ReaderGonePolicy {
    EndsQuietly, // a stream tool: `| head` is a normal end of a chain
    IsAnError, // the recorder: the recording has nowhere to go
};

struct StreamResult {
    StreamStatus status = StreamStatus::Ok;
    int error = 0;
    uint64_t bytes = 0;
    std::string path;

    bool IsOk() const { return status == StreamStatus::Ok; }
    // A warning only: the run itself went well.
    bool IsWarning() const { return status == StreamStatus::PartialEvent; }
};

// The one text of each failure, for the message line of the program
// ("qvx_filter: " + text): "cannot write the output: No space left on device".
std::string StreamResultText(const StreamResult& result);

// Why it failed, without what: "No space left on device", "its reader went away".
std::string StreamReasonText(const StreamResult& result);

// The warning for a header block that is no record header. noTerminator: no
// zero byte in the block; converting: its events are read as the older layout.
std::string HeaderWarningText(bool noKnownKey, bool noTerminator, bool converting);

} // namespace qvx::common
