#pragma once

#include "libqvxcommon/core/LogEvent.h"
#include "libqvxcommon/core/RecordHeader.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace qvx::common {
class LogInfo;
}
namespace qvx::ipc {
class SharedArrayBase;
template <class T>
class SharedArray;
} // namespace qvx::ipc

namespace qvx::server {

// What a save is for: where it goes and what happens when it has ended.
struct SaveRequest {
    std::string path;
    int followUp = 0; // SaveFollowUp
    std::string followUpText; // the file a follow-up opens
    // An autosave: the file is made under a free name at the start (Path of
    // the outcome says which), never over an existing one.
    bool autosave = false;
};

// How a save ended.
struct SaveOutcome {
    enum class Status { Saved, Failed, Aborted };
    Status status = Status::Failed;
    std::string path; // the file written (an autosave's free name)
    std::uint32_t eventsWritten = 0;
    std::string error; // why it failed

    bool IsSaved() const { return status == Status::Saved; }
};

// The header a save writes: the record's header with the eight regions of
// the record information, the firmware text and, for an empty record, the
// current line state as the initial one. False when the regions do not fit
// the block even shortened; namesShortened tells that they were shortened.
bool BuildSaveHeader(const common::RecordHeader& recordHeader, const common::LogInfo& info, const std::string& firmware,
                     bool recordEmpty, common::RecordHeaderBlock& block, bool& namesShortened);

// Progress of a save: events written and the count of the record; false stops it.
using SaveProgress = std::function<bool(std::uint32_t written, std::uint32_t count)>;

// Writes a record file: the header block, then every event of the array in
// record order, reading the count anew as it goes (events that arrive while it
// writes are saved too), `eventsPerWrite` at a time by the kernel's copy out
// of the record file (no pass through the process). Every write is checked. The file is written beside
// the target and renamed over it only when all of it was written, so a failed
// or stopped save leaves the file it would replace as it was.
SaveOutcome WriteRecordFile(const std::string& path, const common::RecordHeaderBlock& header,
                            qvx::ipc::SharedArray<common::LogEvent>& events, std::uint32_t eventsPerWrite,
                            const SaveProgress& progress);

// A free autosave name: the name itself, else "-1", "-2", ... before the
// extension, made as an empty file of its own (never opening an existing one).
// Empty with the reason in error when none could be made.
std::string ReserveAutosaveFile(const std::string& path, std::string& error);

// One save on a thread of its own, owned by the main window: the thread reads
// its own view of the shared array and writes the file; the window hears of
// progress and of the end through the two calls (made on the save thread: post
// them to the GUI thread) and then takes the outcome with Join.
class SaveJob {
public:
    using Notify = std::function<void()>;

    SaveJob(SaveRequest request, const common::RecordHeaderBlock& header, const qvx::ipc::SharedArrayBase& array,
            Notify onProgress, Notify onEnd);
    // Stops a save that still runs and waits for its thread.
    ~SaveJob();
    SaveJob(const SaveJob&) = delete;
    SaveJob& operator=(const SaveJob&) = delete;

    const SaveRequest& Request() const { return request_; }
    // 0..100: the share of the record written so far.
    int Percent() const { return percent_.load(); }
    // Asks the thread to stop; the save then ends as Aborted.
    void Abort() { stop_.store(true); }
    bool Ended() const { return ended_.load(); }
    // Waits for the thread and gives its outcome (once).
    SaveOutcome Join();

private:
    void Run();

    SaveRequest request_;
    common::RecordHeaderBlock header_;
    std::string arrayFile_;
    Notify onProgress_;
    Notify onEnd_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> ended_{false};
    std::atomic<int> percent_{0};
    SaveOutcome outcome_;
    std::thread thread_;
};

} // namespace qvx::server
