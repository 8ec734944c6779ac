#pragma once

#include "libqvxcommon/files/AtomicFile.h"
#include "libqvxcommon/stream/FdExportWriter.h"

#include <memory>
#include <string>

namespace qvx::app::dataview {

// The file a save or export job writes, as a safe save: the bytes go into a
// temporary file beside the target, every write checked, and only a finished
// job replaces the target. A job that fails or is stopped leaves no partial
// file, and an older file of that name stays as it was.
class JobOutput {
public:
    explicit JobOutput(std::string path) : path_(std::move(path)) {}
    ~JobOutput() { Discard(); }
    JobOutput(const JobOutput&) = delete;
    JobOutput& operator=(const JobOutput&) = delete;

    bool Open();
    qvx::common::ExportWriter& Writer() { return *writer_; }
    // Writes what is buffered and puts the file in place; false on any failed
    // write (a full disk), and nothing is kept then.
    bool Finish();
    void Discard();
    // "Cannot write <file>: <reason>" of the last failure.
    const std::string& Error() const { return error_; }

private:
    std::string path_;
    qvx::common::AtomicFile file_;
    std::unique_ptr<qvx::common::FdExportWriter> writer_;
    std::string error_;
};

} // namespace qvx::app::dataview
