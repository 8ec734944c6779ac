#pragma once

#include "libqvxcommon/core/LogEvent.h"

#include <cstdint>

namespace qvx::app::dataview {

// The range the user marked: two events of the record, start never after end
// (by their event numbers). Cleared, both are no-events (type 255); complete,
// neither is.
class Selection {
public:
    Selection() { Clear(); }

    // Only the types become 255; the rest of both events is kept.
    void Clear();
    bool IsComplete() const { return start_.IsValid() && end_.IsValid(); }
    // A one-byte selection.
    void SetStart(const qvx::common::LogEvent& event);
    // Moves the end; when the event lies before the start, the old start
    // becomes the end and the event the start.
    void SetEnd(const qvx::common::LogEvent& event);
    // Complete, and start number <= event number <= end number (markers and
    // bytes of the other input between the ends included).
    bool Contains(const qvx::common::LogEvent& event) const;

    const qvx::common::LogEvent& Start() const { return start_; }
    const qvx::common::LogEvent& End() const { return end_; }

private:
    qvx::common::LogEvent start_;
    qvx::common::LogEvent end_;
};

// The bytes of the view in a complete selection (its ends are data events);
// 0 for an incomplete one.
std::uint64_t SelectedCount(const Selection& selection, int view);

} // namespace qvx::app::dataview
