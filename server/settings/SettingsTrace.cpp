/*
 * Keeps one process-wide sink for trace lines behind a mutex and falls back to standard error
 * while that sink is empty.
 */
#include "server/settings/SettingsTrace.h"

#include <iostream>
#include <mutex>
#include <utility>

namespace qvx::app {

namespace {

std::mutex& SinkMutex()
{
    static std::mutex mutex;
    return mutex;
}

SettingsTraceSink& Sink()
{
    static SettingsTraceSink sink;
    return sink;
}

} // namespace

SettingsTraceSink SetSettingsTraceSink(SettingsTraceSink sink)
{
    std::lock_guard lock(SinkMutex());
    return std::exchange(Sink(), std::move(sink));
}

void SettingsTrace(const std::string& line)
{
    // The sink is copied under the lock and called after its release, so it may itself trace or
    // replace the sink without deadlock.
    SettingsTraceSink sink;
    {
        std::lock_guard lock(SinkMutex());
        sink = Sink();
    }
    if (sink)
        sink(line);
    else
        std::cerr << line << '\n';
}

} // namespace qvx::app
