#pragma once

#include "tools/common/StreamStart.h"
#include "tools/split/SplitNamer.h"
#include "views/event/export/ExportWriter.h"

#include <deque>
#include <memory>
#include <string>

namespace qvx::app {

// The output files of the splitter: each starts with the header block; names
// are never reused (an existing file gets "(n)" until the name is free, and
// the file is created exclusively); only the newest keepMax files are kept.
class SplitFiles {
public:
    SplitFiles(std::string folder, SplitNamer namer, const HeaderBlock& header, uint32_t keepMax, bool verbose);
    ~SplitFiles();

    bool IsOpen() const { return out_ != nullptr; }
    // Opens the next file for an event at the given absolute seconds. False
    // after the error message when the file cannot be created.
    bool Open(uint64_t seconds);
    // Closes the current file; a file that holds only the header is deleted
    // when dropEmpty is set. False after a message when writing failed.
    bool Close(bool dropEmpty);
    void Write(const LogEvent& event);
    uint32_t EventsInFile() const { return events_; }
    // Writes what is buffered (before the input waits). False when writing failed.
    bool Flush();

    const std::string& CurrentName() const { return name_; }
    const std::deque<std::string>& KeptFiles() const { return kept_; }

private:
    bool ReportWriteError();
    void RemoveOldFiles();

    std::string folder_;
    SplitNamer namer_;
    HeaderBlock header_;
    uint32_t keepMax_;
    bool verbose_;
    int fd_ = -1;
    std::unique_ptr<FdExportWriter> out_;
    std::string name_;
    uint32_t events_ = 0;
    int32_t collisions_ = 0;
    std::deque<std::string> kept_;
};

} // namespace qvx::app
