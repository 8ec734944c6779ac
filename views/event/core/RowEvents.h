#pragma once

#include "libqvxcommon/core/LogEvent.h"
#include "libqvxcommon/core/LogInfo.h"
#include "libqvxcommon/ipc/SharedArray.h"

#include <cstdint>
#include <vector>

namespace qvx::app::eventview {

using qvx::common::LogEvent;

// What one row of the event list shows: its event (type 255 when the record
// holds no such row) and the event before it (for row 0 a zero event with the
// record's initial line state).
struct RowEvents {
    LogEvent current;
    LogEvent previous;
};

// Reads the rows of one render, each once: the background and every cell of
// a row take its events from here, and row r's event is row r + 1's previous
// one. The rows are forgotten at the start of each render and at a record
// reset, so nothing that was read stays longer than one picture and memory
// does not grow with the record.
class RowEventCache {
public:
    using EventArray = qvx::ipc::SharedArray<LogEvent>;

    // info may be null (no initial line state: all lines not driven).
    RowEventCache(EventArray& events, const qvx::common::LogInfo* info) : events_(events), info_(info) {}

    void Forget() { rows_.clear(); }
    const RowEvents& Row(int row);
    // Events read from the array since construction (for tests and benchmarks).
    std::uint64_t Reads() const { return reads_; }

private:
    LogEvent Read(int row);

    EventArray& events_;
    const qvx::common::LogInfo* info_;
    // Rows first_ .. first_ + size - 1 of this render.
    int first_ = 0;
    std::vector<RowEvents> rows_;
    std::vector<bool> known_;
    std::uint64_t reads_ = 0;
};

} // namespace qvx::app::eventview
