/*
 * Judges whether a record file suits this server's analyzer model, and loads its events into the
 * record store. CheckRecordFile reads no more than the leading header block and reports hasHeader,
 * which LoadRecordFile takes as a parameter and does not work out again. The load passes events
 * from RecordReader to the store, which either adopts them where they lie in the file or stores
 * copies. LoadFailureText turns the resulting LoadOutcome into words.
 */
#include "server/core/RecordFileOpen.h"

#include "libqvxcommon/core/LogInfo.h"
#include "libqvxcommon/ipc/SharedArray.h"
#include "libqvxcommon/ipc/SharedException.h"
#include "libqvxcommon/stream/RecordReader.h"
#include "server/core/RecordStore.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace qvx::server {

namespace {

constexpr std::int32_t kModelRs232 = 0;
constexpr std::int32_t kModelRs485 = 1;
constexpr std::int32_t kModelRs232Plus = 2;
constexpr std::int32_t kModelRs485Plus = 3;

// A header's text begins with its version line; the oldest files begin with
// the time stamp of their first event instead.
bool HasHeaderText(const char* bytes, std::size_t length)
{
    const std::string_view text(bytes, strnlen(bytes, length));
    return text.rfind("version:", 0) == 0 || text.find("\nversion:") != std::string_view::npos;
}

// Works one way only: a file of model 0 suits a server of model 2, but a server of model 0 refuses
// a file of model 2.
bool IsCompatible(std::int32_t fileModel, std::int32_t thisModel)
{
    return fileModel == thisModel || (fileModel == kModelRs232 && thisModel == kModelRs232Plus) ||
        (fileModel == kModelRs485 && thisModel == kModelRs485Plus);
}

} // namespace

RecordFileCheck CheckRecordFile(const std::string& path, std::int32_t thisModel)
{
    RecordFileCheck check;
    // Not blocking: a FIFO under a record's name must not hold the window.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        check.verdict = RecordFileCheck::Verdict::CannotOpen;
        check.error = std::strerror(errno);
        return check;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        check.verdict = RecordFileCheck::Verdict::CannotOpen;
        check.error = "it is not a regular file";
        return check;
    }
    common::RecordHeaderBlock block{};
    std::size_t got = 0;
    // One read may give fewer bytes than asked or be interrupted by a signal, so it repeats until
    // the block is full or nothing more comes.
    while (got < block.size()) {
        const ssize_t n = ::read(fd, block.data() + got, block.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);

    // Must come before the length check: a headerless file may be shorter than a header block and
    // is still loadable, while header text with too few bytes behind it means damage.
    if (!HasHeaderText(block.data(), got)) {
        check.verdict = RecordFileCheck::Verdict::Loadable;
        check.model = thisModel;
        return check;
    }
    check.hasHeader = true;
    common::RecordHeader header;
    if (got < block.size() || !header.Read(block.data(), block.size())) {
        check.verdict = RecordFileCheck::Verdict::Damaged;
        return check;
    }
    check.model = header.Analyzer();
    // With thisModel 2, a code of 0 or 2 is Loadable, 1 or 3 is OtherModel, and 4 or -1 is
    // Damaged.
    if (check.model < kModelRs232 || check.model > kModelRs485Plus)
        check.verdict = RecordFileCheck::Verdict::Damaged;
    else if (IsCompatible(check.model, thisModel))
        check.verdict = RecordFileCheck::Verdict::Loadable;
    else
        check.verdict = RecordFileCheck::Verdict::OtherModel;
    return check;
}

std::vector<std::string> RestartArguments(const std::string& modelName, const std::string& path, int language)
{
    // Any other value, such as the default 0, leaves -l out; the path stays last in both forms.
    if (language == 1 || language == 2)
        return {"-l", std::to_string(language), "-o", modelName, path};
    return {"-o", modelName, path};
}

LoadOutcome LoadRecordFile(const std::string& path, bool hasHeader, RecordStore& store, const LoadProgress& progress)
{
    LoadOutcome outcome;
    outcome.hasHeader = hasHeader;
    common::RecordReader reader;
    common::StreamResult result;
    // The status still has its default CannotOpen here, so only the reason is filled in.
    if (!reader.Open(path, result)) {
        outcome.error = common::StreamReasonText(result);
        return outcome;
    }
    std::uint64_t total = 0;
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        const std::uint64_t size = static_cast<std::uint64_t>(st.st_size);
        // The size check keeps the unsigned subtraction from wrapping for a file shorter than its
        // header, and the division drops a partial last event. The total serves progress only.
        const std::uint64_t skip = hasHeader ? common::RecordHeaderSize : 0;
        total = size > skip ? (size - skip) / sizeof(common::LogEvent) : 0;
    }
    if (hasHeader) {
        // Read before the record is cleared, so an unreadable header leaves the old record in
        // place.
        result = reader.ReadHeader();
        if (!result.IsOk()) {
            outcome.status = LoadOutcome::Status::ReadFailed;
            outcome.error = common::StreamReasonText(result);
            return outcome;
        }
        outcome.header = reader.Header();
    } else {
        reader.ReadWithoutHeader();
    }

    // The order matters: ClearRecord resets the loaded-from-file flag along with the counters and
    // the saved count, so the mark has to follow it.
    store.ClearRecord();
    store.MarkLoadedFromFile();
    // A record of the current layout is shown where it lies as long as its
    // events are those a load would store; from the first that is not, the
    // record goes on in a copy (the kernel's) of what was taken so far.
    bool inPlace = false;
    if (hasHeader && outcome.header.HighRes() == 1) {
        try {
            inPlace = store.Array().OpenInPlace(wxString::FromUTF8(path), common::RecordHeaderSize);
        } catch (const qvx::ipc::SharedException&) {
            inPlace = false; // it is read into the own file instead
        }
    }
    constexpr std::uint64_t kEventsPerStep = 5120;
    std::uint64_t read = 0;
    common::LogEvent event;
    outcome.status = LoadOutcome::Status::Loaded;
    for (;;) {
        const common::RecordReader::Status status = reader.Next(event);
        if (status != common::RecordReader::Status::Event) {
            if (status == common::RecordReader::Status::Partial)
                outcome.partialEventIgnored = true;
            if (status == common::RecordReader::Status::Error) {
                outcome.status = LoadOutcome::Status::ReadFailed;
                outcome.error = common::StreamReasonText(reader.EndResult());
            }
            break;
        }
        if (event.Type() == 255) {
            outcome.status = LoadOutcome::Status::Damaged;
            break;
        }
        // Once AdoptEvent refuses an event, inPlace stays false for the rest of the load. The
        // refused event goes on to StoreEvent in the same pass, so it is not skipped.
        inPlace = inPlace && store.AdoptEvent(event);
        if (!inPlace && !store.StoreEvent(event)) {
            outcome.status = LoadOutcome::Status::RecordFull;
            break;
        }
        ++outcome.eventsLoaded;
        // The event is already stored and counted here, so a stop keeps it. A file of 12000 events
        // reports at 5120 and 10240, with no call at the end.
        if (++read % kEventsPerStep == 0 && progress && !progress(read, total)) {
            outcome.status = LoadOutcome::Status::Aborted;
            break;
        }
    }
    // HasUnsavedEvents compares the count with the saved count, which ClearRecord set to 0, so an
    // incomplete load that stored events shows as unsaved.
    if (outcome.IsComplete())
        store.SetSavedCount(store.Array().Count());
    return outcome;
}

void ApplyHeaderRegions(const common::RecordHeader& header, common::LogInfo& info)
{
    for (int i = 0; i < common::RecordHeader::RegionCount; ++i) {
        // A copy, so the default name does not reach the header. Slot 0 gets Region1; an undefined
        // region is written too and replaces what the slot held before.
        common::Region region = header.Region(i);
        if (region.IsDefined() && region.Name().empty())
            region.SetName("Region" + std::to_string(i + 1));
        info.Region(i) = region;
    }
}

std::string LoadFailureText(const LoadOutcome& outcome, const std::string& path)
{
    // The RecordFull text puts "only the first" in front of this, so the wording has to fit both
    // uses.
    const std::string loaded = std::to_string(outcome.eventsLoaded) + " events were loaded";
    switch (outcome.status) {
        case LoadOutcome::Status::Loaded: return {};
        case LoadOutcome::Status::CannotOpen: return "The record file " + path + " cannot be opened: " + outcome.error;
        case LoadOutcome::Status::Damaged:
            return "The record file " + path + " is damaged: it holds an invalid event. " + loaded +
                "; the record is not marked as saved.";
        case LoadOutcome::Status::RecordFull:
            return "The record file " + path + " does not fit into the record: only the first " + loaded +
                ". The record is not marked as saved.";
        case LoadOutcome::Status::Aborted:
            return "Loading " + path + " was stopped: " + loaded + "; the record is not marked as saved.";
        case LoadOutcome::Status::ReadFailed:
            return "The record file " + path + " cannot be read: " + outcome.error + ". " + loaded + ".";
    }
    return {};
}

std::string ShrunkRecordText(const std::string& path, std::uint32_t left)
{
    return "The record file " + path + " became shorter while it was shown: the record ends with the " +
        std::to_string(left) + " events that are left.";
}

} // namespace qvx::server
