#pragma once
// The record of the data view's benchmarks: one B byte per 99 A bytes, counted and
// indexed by the server's own counting, in a temporary file (QVX_BENCH_FOLDER chooses
// the folder), with a record information block of this process. Removed at the end.

#include "libqvxcommon/core/LogEvent.h"
#include "libqvxcommon/core/LogInfo.h"
#include "libqvxcommon/ipc/SharedArray.h"
#include "libqvxcommon/ipc/SharedType.h"

#include <cstdint>
#include <memory>

namespace qvx::app::dataview {

struct BenchRecord {
    using EventArray = qvx::ipc::SharedArray<qvx::common::LogEvent>;

    wxString path;
    std::unique_ptr<qvx::ipc::SharedType<qvx::common::LogInfo>> info;
    std::unique_ptr<EventArray> events;
    // A reader of the same file, as a viewer reads it (made at the end).
    std::unique_ptr<EventArray> reader;

    explicit BenchRecord(std::uint32_t count);
    ~BenchRecord();
    qvx::common::LogInfo& Info() { return **info; }
};

// The process's peak resident memory in kB.
long PeakKilobytes();

} // namespace qvx::app::dataview
