/*
 * Counts stop signals in an atomic that the handler raises and StopRequested reads.
 */
#include "tools/common/StopSignals.h"

#include <atomic>
#include <csignal>

namespace qvx::app {

namespace {

std::atomic<int> stopCount{0};

extern "C" void OnStopSignal(int sig)
{
    if (stopCount.fetch_add(1) >= 1) {
        // The default action must be back before the raise, or the signal would only reach this
        // handler again.
        std::signal(sig, SIG_DFL);
        std::raise(sig);
    }
}

} // namespace

void InstallStopSignals()
{
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
}

bool StopRequested()
{
    return stopCount.load() > 0;
}

} // namespace qvx::app
