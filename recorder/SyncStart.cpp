/*
 * Brings the analyzer to its running state according to the sync mode, on the calling thread. Both
 * waits look at the process-wide stop flag between short pauses instead of blocking for good, so a
 * stop request ends them after about one interval. Prompts go to standard error, because standard
 * output may carry the record stream.
 */
#include "recorder/SyncStart.h"

#include "device/Analyzer.h"
#include "device/Timer.h"
#include "libqvxcommon/core/StopSignals.h"
#include "recorder/Args.h"
#include "recorder/RemoteChannel.h"
#include "recorder/RemoteWatcher.h"

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <poll.h>
#include <unistd.h>

namespace qvx::app {

namespace {

using common::IsStopRequested;

void Message(const char* text)
{
    std::fputs(text, stderr);
    std::fflush(stderr);
}

std::uint32_t NowSeconds()
{
    return static_cast<std::uint32_t>(std::time(nullptr));
}

// One character (or the end) of standard input; a stop request ends the wait.
void WaitForEnter()
{
    while (!IsStopRequested()) {
        pollfd in{0, POLLIN, 0};
        const int ready = ::poll(&in, 1, common::kStopCheckIntervalMs);
        if (ready < 0) {
            continue; // a signal: look at the flag again
        }
        if (ready > 0) {
            // The end of input also makes poll report ready; read then returns 0, which counts as
            // Enter.
            char c = 0;
            (void)::read(0, &c, 1);
            return;
        }
    }
}

void WaitForRemoteStart(RemoteWatcher& remote)
{
    Message("Waiting for remote start command...");
    while (!IsStopRequested()) {
        const int command = remote.TakeCommand();
        if (command == RemoteStart) {
            Message("Start\n");
            return;
        }
        if (command == RemoteStop) {
            // Turned into an ordinary stop request, so the rest of the program needs no separate
            // path for it.
            common::RequestStop();
            return;
        }
        zrb::SleepMs(RemoteWatcher::kPollMs);
    }
}

} // namespace

void StartBySyncMode(device::Analyzer& analyzer, Args& args, RemoteWatcher& remote)
{
    switch (args.GetSyncMode()) {
        case SyncAutonomous:
            analyzer.SendStartTime(NowSeconds());
            analyzer.SendStart();
            break;
        case SyncMaster:
            // Sent before the wait, so the analyzer is already master while the slaves are being
            // started.
            analyzer.SendMasterMode(true);
            if (args.IsPaused()) {
                WaitForRemoteStart(remote);
                // Cleared after a remote stop as well, since the start below is sent in both
                // cases.
                args.SetPaused(false);
            } else {
                Message("Start the remaining slave devices, then press ENTER to begin the recording");
                WaitForEnter();
            }
            analyzer.SendStartTime(NowSeconds());
            analyzer.SendStart();
            break;
        default: break; // a slave starts with its master
    }
}

} // namespace qvx::app
