/*
 * Holds one process-wide stop flag, set by signals or RequestStop and polled by loops; nothing
 * here clears it, so a stop is final.
 */
#include "recorder/StopFlag.h"

#include <atomic>
#include <csignal>

namespace qvx::app {

namespace {

// Relaxed order is enough for every access, as the flag publishes no other data.
std::atomic<bool> stopRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

extern "C" void OnConsoleSignal(int)
{
    stopRequested.store(true, std::memory_order_relaxed);
}

} // namespace

bool IsStopRequested()
{
    return stopRequested.load(std::memory_order_relaxed);
}

void RequestStop()
{
    stopRequested.store(true, std::memory_order_relaxed);
}

void InstallStopHandlers()
{
    struct sigaction action {};
    action.sa_handler = OnConsoleSignal;
    sigemptyset(&action.sa_mask);
    // Restarted system calls: a signal never cuts a write of the stream short.
    action.sa_flags = SA_RESTART;
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        sigaction(sig, &action, nullptr);
    }
    std::signal(SIGPIPE, SIG_IGN);
}

} // namespace qvx::app
