#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace qvx::app {

class RemoteChannel;

// The running recorder's ear on its remote channel: a thread that polls the
// channel from the start of the run, so that a command posted while the
// recorder still finds and sets up its analyzer is taken, and acknowledged,
// within a poll interval. A "quit" calls onQuit at once (the recorder's stop
// request, as a signal); "start" and "stop" wait for the main thread, which
// alone talks to the analyzer.
class RemoteWatcher {
public:
    static constexpr int kPollMs = 50;

    RemoteWatcher(RemoteChannel& channel, std::function<void()> onQuit);
    ~RemoteWatcher();

    RemoteWatcher(const RemoteWatcher&) = delete;
    RemoteWatcher& operator=(const RemoteWatcher&) = delete;

    // The newest "start" or "stop" posted since the last call, or RemoteNone.
    int TakeCommand() { return pending_.exchange(0, std::memory_order_acq_rel); }

private:
    void Run();

    RemoteChannel& channel_;
    std::function<void()> onQuit_;
    std::atomic<int> pending_{0};
    std::mutex mutex_;
    std::condition_variable wake_;
    bool ending_ = false;
    std::thread thread_;
};

} // namespace qvx::app
