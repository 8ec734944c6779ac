/*
 * Turns stop signals into a flag that the program's loops poll. InstallStopSignals stores the rule
 * before it registers the handler, so the first signal already finds it. The shared state is
 * lock-free atomics, since a handler may interrupt a thread at any point.
 */
#include "libqvxcommon/core/StopSignals.h"

#include <atomic>
#include <csignal>

namespace qvx::common {

namespace {

std::atomic<int> signalsSeen{0};
std::atomic<bool> stopRequested{false};
std::atomic<StopRule> rule{StopRule::StopAtFirst};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free &&
                  std::atomic<StopRule>::is_always_lock_free,
              "touched from a signal handler");

extern "C" void OnStopSignal(int sig)
{
    stopRequested.store(true, std::memory_order_relaxed);
    // fetch_add returns the count before this signal, 0 for the first and 1 for the second;
    // RequestStop does not add to it.
    if (signalsSeen.fetch_add(1, std::memory_order_relaxed) >= 1 &&
        rule.load(std::memory_order_relaxed) == StopRule::FinishThenEnd) {
        // The default action: the program ends as killed by this signal.
        std::signal(sig, SIG_DFL);
        // This signal is blocked while its handler runs, so the raised one takes effect when the
        // handler returns.
        std::raise(sig);
    }
}

} // namespace

void InstallStopSignals(StopRule how)
{
    rule.store(how, std::memory_order_relaxed);
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        sigaction(sig, &action, nullptr);
    }
    std::signal(SIGPIPE, SIG_IGN);
}

bool IsStopRequested()
{
    return stopRequested.load(std::memory_order_relaxed);
}

void RequestStop()
{
    stopRequested.store(true, std::memory_order_relaxed);
}

} // namespace qvx::common
