#pragma once

#include "libqvxcommon/stream/RecordWriter.h"
#include "tools/split/SplitNamer.h"

#include <deque>
#include <string>

namespace qvx::app {

// The output files of the splitter: each starts with the header block; names
// are never reused (an existing file gets "(n)" until the name is free, the
// count going on from the last collision, and the file is created
// exclusively); only the newest keepMax files are kept.
class SplitFiles {
public:
    SplitFiles(std::string folder, SplitNamer namer, const qvx::common::RecordHeaderBlock& header, uint32_t keepMax,
               bool verbose);
    ~SplitFiles();

    bool IsOpen() const { return open_; }
    // Closes the file at hand and opens the next for an event at the given
    // absolute seconds, after `skipped` names that get no file. False after the
    // error message when a file cannot be created or written.
    bool OpenNext(uint64_t seconds, uint64_t skipped);
    // count events lying back to back.
    void Write(const char* events, std::size_t count) { out_.WriteEvents(events, count); }
    // True once writing failed; the run ends.
    bool Broken() const { return out_.Broken(); }
    // Writes what is buffered (before the input waits). False after the message when writing failed.
    bool Flush();
    // Closes the file at hand. False after the message when writing failed.
    bool Close();

    const std::string& CurrentName() const { return out_.Path(); }
    const std::deque<std::string>& KeptFiles() const { return kept_; }

private:
    bool Report(const qvx::common::StreamResult& result);
    void RemoveOldFiles();

    std::string folder_;
    SplitNamer namer_;
    qvx::common::RecordHeaderBlock header_;
    uint32_t keepMax_;
    bool verbose_;
    qvx::common::RecordWriter out_;
    bool open_ = false;
    long long collisions_ = 0;
    std::deque<std::string> kept_;
};

} // namespace qvx::app
