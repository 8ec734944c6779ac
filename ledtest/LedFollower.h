#pragma once

#include "libqvxcommon/core/LogEvent.h"
#include "viewer/frame/core/EventNavigator.h"

#include <cstdint>
#include <optional>

namespace qvx::ledtest {

// Which line state the LEDs show, by sync mode:
//   0 lock  nothing moves them;
//   1 auto  the record's current line state (as the server last saw it);
//   2 sync  the line state at the time another view or the server published:
//           a selection's first event, or a goto time.
// A published event is looked up in the record: an event of the record gives
// its own line bytes; an event that only carries a time (the server's "go to
// region") gives the line state of the last event at or before that time. A
// time before the first event, or an empty record, changes nothing.
// A new record shows its own line state in every mode, all LEDs grey (no
// line driven) until its first event.
class LedFollower {
public:
    explicit LedFollower(int syncMode = 1) : syncMode_(syncMode) {}

    int SyncMode() const { return syncMode_; }
    // A new mode forgets the state last taken from the record, so that auto
    // mode shows the current state again at once.
    void SetSyncMode(int mode);

    // Each cycle: the state to show when it changed; an empty record shows none driven.
    std::optional<qvx::common::LineState> OnTick(const qvx::common::LineState& current, bool recordEmpty = false);
    // The server started a new record: the state to show now.
    qvx::common::LineState OnNewRecord(const qvx::common::LineState& current, bool recordEmpty);
    std::optional<qvx::common::LineState> OnSyncSelection(const qvx::common::LogEvent& first,
                                                          qvx::app::EventNavigator::EventArray& events);
    std::optional<qvx::common::LineState> OnGotoTime(std::int64_t ns, qvx::app::EventNavigator::EventArray& events);

    // The line state at a time: of the last event at or before it.
    static std::optional<qvx::common::LineState> StateAt(std::int64_t ns, qvx::app::EventNavigator::EventArray& events);

private:
    int syncMode_;
    std::optional<qvx::common::LineState> lastSeen_{qvx::common::LineState()};
};

} // namespace qvx::ledtest
