/*
 * Builds the header block of a save, writes the record file, and runs one save on its own thread.
 * SaveJob copies what it needs in its constructor; Run then opens a reader's view of the shared
 * array and hands it to WriteRecordFile, whose progress call carries the percentage out and the
 * stop request back in. The save thread fills outcome_, a plain member without a lock, so others
 * may read it only after joining the thread.
 */
#include "server/core/RecordFileSave.h"

#include "libqvxcommon/core/LogInfo.h"
#include "libqvxcommon/files/AtomicFile.h"
#include "libqvxcommon/files/FreeFileName.h"
#include "libqvxcommon/ipc/SharedArray.h"
#include "libqvxcommon/ipc/SharedException.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>
#include <vector>

namespace qvx::server {

bool BuildSaveHeader(const common::RecordHeader& recordHeader, const common::LogInfo& info, const std::string& firmware,
                     bool recordEmpty, common::RecordHeaderBlock& block, bool& namesShortened)
{
    common::RecordHeader header = recordHeader;
    if (recordEmpty) {
        const common::LineState line = info.CurrentLineState();
        header.SetLls(line.logic);
        header.SetVls(line.valid);
    }
    for (int i = 0; i < common::RecordHeader::RegionCount; ++i)
        header.Region(i) = info.Region(i);
    header.SetFirmware(firmware);
    // LoadRecordFile tests for this value before it tries to show a file in place.
    header.SetHighRes(1);
    return header.WriteBlock(block, namesShortened);
}

namespace {

bool WriteAll(int fd, const char* data, std::size_t size, std::uint64_t offset)
{
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::pwrite(fd, data + done, size - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A return of 0 sets no errno, so one is given here for the caller's error text.
            if (n == 0)
                errno = ENOSPC;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

SaveOutcome WriteRecordFile(const std::string& path, const common::RecordHeaderBlock& header,
                            qvx::ipc::SharedArray<common::LogEvent>& events, std::uint32_t eventsPerWrite,
                            const SaveProgress& progress)
{
    SaveOutcome outcome;
    outcome.path = path;
    common::AtomicFile file;
    std::string error;
    if (!file.Open(path, error)) {
        outcome.error = error;
        return outcome;
    }
    if (!WriteAll(file.Fd(), header.data(), header.size(), 0)) {
        outcome.error = std::strerror(errno);
        file.Abort();
        return outcome;
    }
    // The events go from the record file into this one by the kernel's copy:
    // they never pass through this process.
    std::uint32_t i = 0;
    for (;;) {
        const std::uint32_t count = events.Count();
        // A count below what is already written means the record was cleared or cut short.
        // Otherwise the loop ends only when i has caught up with a fresh count.
        if (count < i) {
            file.Abort();
            outcome.error = "the record was changed while it was saved";
            return outcome;
        }
        if (i >= count)
            break;
        // With 4096 per write, 10000 events go as 4096, 4096 and 1808. The cast keeps the byte
        // offset in 64 bits, and a copy of fewer events than asked is fine, since i advances by
        // what was copied.
        const std::uint32_t copied = events.CopyItemsTo(
            file.Fd(), header.size() + static_cast<std::uint64_t>(i) * sizeof(common::LogEvent), i,
            std::min(eventsPerWrite, count - i));
        if (copied == 0) {
            const int why = errno;
            file.Abort();
            outcome.error = why == ESTALE || why == ENODATA ? "the record was changed while it was saved"
                                                             : std::strerror(why);
            return outcome;
        }
        i += copied;
        if (progress && !progress(i, events.Count())) {
            file.Abort();
            outcome.status = SaveOutcome::Status::Aborted;
            outcome.eventsWritten = i;
            return outcome;
        }
    }
    if (!file.Commit(error)) {
        outcome.error = error;
        return outcome;
    }
    outcome.status = SaveOutcome::Status::Saved;
    outcome.eventsWritten = i;
    // The file is already in place, so the answer is ignored; for an empty record this is the only
    // call.
    if (progress)
        progress(i, i);
    return outcome;
}

std::string ReserveAutosaveFile(const std::string& path, std::string& error)
{
    std::string stem, extension;
    common::SplitExtension(path, stem, extension);
    long long counter = 0;
    const common::NewFile file =
        common::CreateNewFile(stem, extension, common::NameSuffixStyle::Dash, counter, O_WRONLY, 0666);
    if (file.fd < 0) {
        error = std::strerror(file.error);
        return {};
    }
    ::close(file.fd);
    return file.path;
}

SaveJob::SaveJob(SaveRequest request, const common::RecordHeaderBlock& header, const qvx::ipc::SharedArrayBase& array,
                 Notify onProgress, Notify onEnd)
    : request_(std::move(request)), header_(header), arrayFile_(array.GetFileName().utf8_string()),
      onProgress_(std::move(onProgress)), onEnd_(std::move(onEnd))
{
    // Started last, when the other members are ready, since Run uses them at once.
    thread_ = std::thread([this] { Run(); });
}

SaveJob::~SaveJob()
{
    // The stop is seen at the next progress call, so the wait lasts at least until the running
    // write is done.
    stop_.store(true);
    if (thread_.joinable())
        thread_.join();
}

SaveOutcome SaveJob::Join()
{
    if (thread_.joinable())
        thread_.join();
    return outcome_;
}

void SaveJob::Run()
{
    constexpr std::uint32_t kEventsPerWrite = 4096;
    outcome_.path = request_.path;
    try {
        qvx::ipc::SharedArray<common::LogEvent> view(wxString::FromUTF8(arrayFile_), qvx::ipc::kSharedReader);
        if (!view.Open()) {
            outcome_.error = "the record cannot be read";
        } else {
            int reported = 0;
            outcome_ = WriteRecordFile(request_.path, header_, view, kEventsPerWrite,
                                       [this, &reported](std::uint32_t written, std::uint32_t count) {
                                           // After 4096 of 10000 events this gives 40. The factor
                                           // 100.0 makes the product floating-point; in 32 bits it
                                           // would wrap from 42949673 events on.
                                           const int percent =
                                               count == 0 ? 100 : static_cast<int>(100.0 * written / count);
                                           percent_.store(percent);
                                           // The percentage can fall when events arrive during the
                                           // save; only a new high is reported.
                                           if (percent > reported && onProgress_) {
                                               reported = percent;
                                               onProgress_();
                                           }
                                           return !stop_.load();
                                       });
        }
    } catch (const qvx::ipc::SharedException& e) {
        outcome_.status = SaveOutcome::Status::Failed;
        outcome_.error = e.what();
    }
    // A stop that came too late to prevent the commit leaves Saved standing; another ending after
    // a stop counts as Aborted, even one with an error.
    if (outcome_.status != SaveOutcome::Status::Saved && stop_.load())
        outcome_.status = SaveOutcome::Status::Aborted;
    // Set once the outcome is final and before the call, so whoever hears of the end finds Ended
    // true. onEnd_ runs on this thread and must not call Join itself, as a thread cannot join
    // itself.
    ended_.store(true);
    if (onEnd_)
        onEnd_();
}

} // namespace qvx::server
