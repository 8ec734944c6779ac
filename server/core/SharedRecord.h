#pragma once

#include "libqvxcommon/core/LogEvent.h"

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

namespace qvx::common {
class LogInfo;
}
namespace qvx::ipc {
template <class T>
class SharedType;
template <class T>
class SharedArray;
} // namespace qvx::ipc

namespace qvx::server {

class SyncRelay;

// A start-up that cannot go on: the message for the user; the program ends
// with status 1 after it has removed what it created.
class StartupError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct SharedRecordSetup {
    long pid = 0;
    std::string programFolder;
    std::string workFolder;
    std::string dataFolder;
    std::string serialNumber;
    std::string tempFolder;
    // -T, TMP or TEMP named it: a shared one then gets a private folder inside
    // it for the record file (see ChooseRecordFolder).
    bool tempFolderChosen = false;
    std::int64_t maxUsedMemory = 0;
    // A recording starts at once (-a): the record file's first chunks are
    // made ready before the constructor returns.
    bool recordAtOnce = false;
};

// What the server publishes for its viewers: the record information block
// (named by our process id), the event array over a new record file in the
// temporary folder, and the machine-wide sync block. Built whole or not at all:
// a failure throws StartupError, and what was made by then is removed again.
// Released at the end: the names go (mappings of others keep their data), and
// the record file is removed.
class SharedRecord {
public:
    explicit SharedRecord(const SharedRecordSetup& setup);
    ~SharedRecord();
    SharedRecord(const SharedRecord&) = delete;
    SharedRecord& operator=(const SharedRecord&) = delete;

    common::LogInfo& Info();
    qvx::ipc::SharedArray<common::LogEvent>& Events();
    SyncRelay& Relay();
    const std::string& RecordFile() const { return recordFile_; }
    // Why the record file is not in the temporary folder that was chosen, and
    // where it is instead; empty when it is there.
    const std::string& RecordFolderNote() const { return folderNote_; }

    // The teardown in its order: the information block's name, then the array
    // (its count object's name), then, after the analyzer has gone, the file
    // (up to 50 tries, 100 ms apart). Each happens once; the destructor does
    // what is left.
    void ReleaseSharedObjects();
    bool RemoveRecordFile();
    // After ReleaseSharedObjects: the record file is cut to its `count`
    // events (those of a record shown in place copied into it first) and
    // renamed to `path`, where no start-up clean-up removes it; it is never
    // removed then. False (the file stays where it is, kept as
    // well) when the rename failed.
    bool KeepRecordFileAs(const std::string& path, std::uint32_t count);

private:
    void NoteShownFile();
    bool CopyShownEvents(const std::string& to, std::uint64_t bytes) const;

    struct FileGuard {
        std::string path;
        ~FileGuard();
        bool Remove();
    };

    std::unique_ptr<SyncRelay> relay_;
    std::unique_ptr<qvx::ipc::SharedType<common::LogInfo>> info_;
    FileGuard file_;
    std::unique_ptr<qvx::ipc::SharedArray<common::LogEvent>> events_;
    std::string recordFile_;
    std::string folderNote_;
    // A record shown in place when the array went: where its events lie.
    std::string shownFile_;
    std::uint64_t shownOffset_ = 0;
};

// The texts the information block keeps in 254-byte slots: a text too long
// for its slot is refused with a message naming it, before anything is made.
void CheckInfoText(const std::string& what, const std::string& text);

} // namespace qvx::server
