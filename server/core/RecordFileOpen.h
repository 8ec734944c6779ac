#pragma once

#include "libqvxcommon/core/RecordHeader.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace qvx::common {
class LogInfo;
}

namespace qvx::server {

class RecordStore;

// What the model check found in a record file.
struct RecordFileCheck {
    enum class Verdict {
        Loadable, // this server can show it
        OtherModel, // made with another analyzer model: `model` names it
        Damaged, // a header that cannot be read, or one that names no model we know
        CannotOpen, // `error` says why
    };
    Verdict verdict = Verdict::Damaged;
    std::int32_t model = -1;
    // False for the oldest files, which start with their events.
    bool hasHeader = false;
    std::string error;
};

// Whether a server for `thisModel` can load the file. A record of a QVX-RS232
// opens on a QVX-RS232-PLUS, one of a QVX-RS485 on a QVX-RS485-PLUS. A file
// without any header text is an old headerless record and counts as this
// model's; model codes outside 0..3 are a damaged file.
RecordFileCheck CheckRecordFile(const std::string& path, std::int32_t thisModel);

// The arguments of a server started for another model (after the program path),
// with this server's -l when it was given one (1 or 2).
std::vector<std::string> RestartArguments(const std::string& modelName, const std::string& path, int language = 0);

// How loading a record file ended.
struct LoadOutcome {
    enum class Status {
        Loaded, // every whole event of the file is in the record
        CannotOpen, // nothing was changed
        Damaged, // an event of type 255: the events before it stay
        RecordFull, // the record took no more: the rest of the file was left out
        Aborted, // the user stopped it: the events before stay
        ReadFailed,
    };
    Status status = Status::CannotOpen;
    bool hasHeader = false;
    common::RecordHeader header;
    std::uint32_t eventsLoaded = 0;
    bool partialEventIgnored = false;
    std::string error;

    // The record then holds the whole file and counts as saved.
    bool IsComplete() const { return status == Status::Loaded; }
};

// Progress of a load: events read and the file's events; false stops it.
using LoadProgress = std::function<bool(std::uint64_t read, std::uint64_t total)>;

// Loads the events of a record file into the (cleared) record: each is numbered
// and counted as the pump would store it; the older layout is converted by the
// reader. Only a complete load marks the record saved.
LoadOutcome LoadRecordFile(const std::string& path, bool hasHeader, RecordStore& store, const LoadProgress& progress);

// The header's regions into the record information, each in its own slot; an
// empty name of a used region becomes "Region" + (slot + 1).
void ApplyHeaderRegions(const common::RecordHeader& header, common::LogInfo& info);

// The text of a failed load for the user.
std::string LoadFailureText(const LoadOutcome& outcome, const std::string& path);

// The text for a record file shown where it lies that became shorter: the
// record ends with the `left` events that are still there.
std::string ShrunkRecordText(const std::string& path, std::uint32_t left);

} // namespace qvx::server
