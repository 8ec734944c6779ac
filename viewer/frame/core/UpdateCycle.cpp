/*
 * Turns changed counters in the shared record into hook calls on the view. Prime is meant to run
 * once at attach, then Run once per cycle; the seen values carry the state from one cycle to the
 * next. Commands come last in a full cycle and are the only work of a nested one.
 */
#include "viewer/frame/core/UpdateCycle.h"

#include "libqvxcommon/core/LogInfo.h"

namespace qvx::app {

using qvx::common::LogEvent;
using qvx::common::LogInfo;

ServerCommand ServerCommandFromWord(std::int32_t word)
{
    switch (word) {
        case 1: return ServerCommand::Minimise;
        case 2: return ServerCommand::Restore;
        case 3:
        case 5: return ServerCommand::Close;
        case 4: return ServerCommand::ReportState;
        default: return ServerCommand::None;
    }
}

// Settings and the event count are left alone, so the first cycle still delivers both.
void UpdateCycle::Prime()
{
    syncSeen_ = info_.SyncCounter();
    gotoSeen_ = info_.GotoCounter();
    commandSeen_ = info_.CommandCounter();
}

void UpdateCycle::Run(CycleHooks& hooks, std::uint32_t eventCount)
{
    // The destructor lowers the depth on every way out, also when a hook throws; otherwise later
    // cycles would all count as nested.
    struct Depth {
        int& depth;
        explicit Depth(int& d) : depth(d) { ++depth; }
        ~Depth() { --depth; }
    } depth(depth_);

    if (depth_ > 1) {
        RunCommands(hooks);
        return;
    }

    hooks.OnTick(false);
    if (info_.InfoChanged(recordResetSeen_))
        hooks.OnInfoChanged();
    // While not due, the seen count stays as it is, so the change remains pending: seen 100, then
    // 140 and 180 before the ticker fires, gives one call at 180.
    if ((refreshPending_ || eventCount != eventCountSeen_) && (newEventsDue_ || !paced_)) {
        // Cleared before the hook runs, so a RequestRefresh made inside it survives for a later
        // cycle.
        eventCountSeen_ = eventCount;
        refreshPending_ = false;
        newEventsDue_ = false;
        hooks.OnNewEvents();
    }
    if (info_.SettingsChanged(settingsSeen_)) {
        hooks.OnDisplayRefresh();
        hooks.OnSignalNamesChanged();
        hooks.OnRecordSettingsChanged();
        hooks.OnViewSettingsChanged();
        hooks.UpdateTitle();
    }
    if (info_.HasNewSync(syncSeen_)) {
        LogEvent first;
        LogEvent second;
        info_.GetSyncEvents(first, second);
        hooks.OnSyncSelection(first, second);
    }
    if (info_.GotoChanged(gotoSeen_)) {
        const std::int64_t time = info_.GetGotoTime();
        hooks.OnGotoTime(time);
    }
    RunCommands(hooks);
}

void UpdateCycle::RunCommands(CycleHooks& hooks)
{
    if (!info_.CommandChanged(commandSeen_))
        return;
    const ServerCommand command = ServerCommandFromWord(info_.GetCommand());
    if (command != ServerCommand::None)
        hooks.OnServerCommand(command);
}

void UpdateCycle::PublishSync(LogInfo& info, const LogEvent& first, const LogEvent& second, bool notifySelf)
{
    // Taking the returned value, not the current counter, keeps later pairs: if ours is 8 and
    // another view publishes 9 at once, 9 still differs from 8 and is delivered.
    const std::uint32_t published = info.SetSyncEvents(first, second);
    if (!notifySelf)
        syncSeen_ = published;
}

} // namespace qvx::app
