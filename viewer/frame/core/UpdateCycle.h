#pragma once

#include "libqvxcommon/core/LogEvent.h"

#include <cstdint>

namespace qvx::common {
class LogInfo;
}

namespace qvx::app {

// What the server asks of every view through the command word of LogInfo.
enum class ServerCommand {
    None,
    Minimise, // 1
    Restore, // 2
    Close, // 3 and 5: close by force; the view reports itself as still open
    ReportState, // 4: send the current arguments as control message 1
};

ServerCommand ServerCommandFromWord(std::int32_t word);

// The hooks of a view, in the order a cycle calls them. Every hook but the
// sync selection does nothing unless the view overrides it.
class CycleHooks {
public:
    virtual ~CycleHooks() = default;

    virtual void OnTick(bool /*unused*/) {}
    virtual void OnInfoChanged() {}
    virtual void OnNewEvents() {}
    // The settings-change hooks, in this order.
    virtual void OnDisplayRefresh() {}
    virtual void OnSignalNamesChanged() {}
    virtual void OnRecordSettingsChanged() {}
    virtual void OnViewSettingsChanged() {}
    virtual void UpdateTitle() {}
    virtual void OnSyncSelection(const qvx::common::LogEvent& first, const qvx::common::LogEvent& second) = 0;
    virtual void OnGotoTime(const std::int64_t& /*ns*/) {}
    virtual void OnServerCommand(ServerCommand /*command*/) {}
};

// A view follows the server's record by polling: each cycle compares the
// change counters of LogInfo and the length of the event array with what it
// saw last time, and calls the hooks for what changed. Counters are compared
// for inequality only (they may wrap, and a cleared record shrinks the array).
//
// Everything a view may miss while it starts is primed at attach (Prime): a
// selection, a goto time or a server command published before the view
// attached is never delivered, and one published after it is delivered by the
// first ready cycle.
//
// New events are delivered at the ticker's pace: a cycle calls OnNewEvents
// (for a changed count or a RequestRefresh) only once the ticker has fired
// since the last such call (TickerFired). A view whose repaint brings the
// next idle event, and with it the next cycle, thus repaints at most once a
// ticker period however fast events arrive, and the newest event is shown at
// the latest one period after it was recorded. What waits is not lost: the
// next due cycle delivers it. The other hooks keep their order and run in the
// cycle that finds their change. A cycle that finds nothing new only
// compares the counters (and calls OnTick).
//
// A hook that runs a nested event loop (a modal dialog) would run further
// cycles from inside the current one. Such a nested cycle only looks at the
// server commands, so that a close still reaches the view; every other hook
// waits for the outer cycle to end.
class UpdateCycle {
public:
    explicit UpdateCycle(const qvx::common::LogInfo& info) : info_(info) {}

    // Takes the current sync, goto and command counters as seen.
    void Prime();
    // One cycle, `eventCount` the array's count now.
    void Run(CycleHooks& hooks, std::uint32_t eventCount);
    bool IsRunning() const { return depth_ > 0; }

    // The next due cycle calls OnNewEvents even without new events.
    void RequestRefresh() { refreshPending_ = true; }
    // The ticker's notification: the next cycle may deliver new events.
    void TickerFired() { newEventsDue_ = true; }
    // Without a ticker (off by default) every cycle delivers them.
    void SetTickerPaced(bool paced) { paced_ = paced; }

    // Publishes a pair of sync events. With notifySelf false this cycle takes
    // the counter value of exactly this publication as seen, so the view never
    // receives its own pair, whatever other views published meanwhile.
    void PublishSync(qvx::common::LogInfo& info, const qvx::common::LogEvent& first,
                     const qvx::common::LogEvent& second, bool notifySelf);

private:
    void RunCommands(CycleHooks& hooks);

    const qvx::common::LogInfo& info_;
    std::uint32_t settingsSeen_ = 0xFFFFFFFFu; // -1: the first cycle runs the settings hooks
    std::uint32_t recordResetSeen_ = 0;
    std::uint32_t commandSeen_ = 0;
    std::uint32_t eventCountSeen_ = 0;
    std::uint32_t syncSeen_ = 0xFFFFFFFFu;
    std::uint32_t gotoSeen_ = 0xFFFFFFFFu;
    bool refreshPending_ = false;
    bool paced_ = false;
    bool newEventsDue_ = true; // the first cycle delivers what the record holds
    int depth_ = 0;
};

} // namespace qvx::app
