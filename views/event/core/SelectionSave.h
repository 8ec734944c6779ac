#pragma once

#include "libqvxcommon/core/LogEvent.h"
#include "libqvxcommon/core/LogInfo.h"
#include "libqvxcommon/core/RecordHeader.h"
#include "libqvxcommon/ipc/SharedArray.h"

#include <cstdint>
#include <functional>
#include <string>

namespace qvx::app::eventview {

// How saving a selection ended.
struct SelectionSaveResult {
    enum class Status { Saved, Aborted, Failed };
    Status status = Status::Failed;
    std::string error; // why it failed, for the message box
    std::uint64_t events = 0; // events in the saved file
    bool namesShortened = false; // region names were cut to fit the header

    bool IsSaved() const { return status == Status::Saved; }
};

// Called while the events go out (done of total); false aborts the save.
// It is called at the start, then at most every kProgressIntervalMs.
using SaveProgress = std::function<bool(std::uint64_t done, std::uint64_t total)>;

inline constexpr std::uint64_t kProgressIntervalMs = 50;

using EventArray = qvx::ipc::SharedArray<qvx::common::LogEvent>;

// The header of a selection that starts at row `first`: the record
// information's, with the line state before the selection (the line bytes of
// event first - 1, the initial line state for row 0), so the file's first row
// shows no false change. False when row first - 1 is no longer in the record.
bool SelectionHeader(EventArray& events, const qvx::common::LogInfo& info, std::uint32_t first,
                     qvx::common::RecordHeader& header);

// Writes rows first..last (either order) of the record as a record file: the
// header block (region names shortened only when they would not fit), then
// the events as the array holds them. The file is written as a safe save:
// after a failure or an abort nothing is left (an existing file stays as it
// was), and a selection that reaches past the record (a reset meanwhile) is a
// failure.
SelectionSaveResult SaveSelection(EventArray& events, const qvx::common::RecordHeader& header, std::uint32_t first,
                                  std::uint32_t last, const std::string& path, const SaveProgress& progress = {});
// Both steps.
SelectionSaveResult SaveSelection(EventArray& events, const qvx::common::LogInfo& info, std::uint32_t first,
                                  std::uint32_t last, const std::string& path, const SaveProgress& progress = {});

} // namespace qvx::app::eventview
