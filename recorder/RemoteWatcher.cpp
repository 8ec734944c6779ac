/*
 * Polls the remote channel on its own thread for as long as the object lives, passing a quit
 * straight to the callback and leaving start or stop in pending_, where a newer one replaces an
 * older.
 */
#include "recorder/RemoteWatcher.h"

#include "recorder/RemoteChannel.h"

#include <chrono>
#include <pthread.h>

namespace qvx::app {

// thread_ is declared last, so all that Run uses exists before it starts.
RemoteWatcher::RemoteWatcher(RemoteChannel& channel, std::function<void()> onQuit)
    : channel_(channel), onQuit_(std::move(onQuit)), thread_([this] { Run(); })
{
}

RemoteWatcher::~RemoteWatcher()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ending_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void RemoteWatcher::Run()
{
    pthread_setname_np(pthread_self(), "qvx-remote");
    std::unique_lock<std::mutex> lock(mutex_);
    while (!ending_) {
        // Unlocked during the poll and onQuit_, so neither holds up whoever needs the mutex.
        lock.unlock();
        const int command = channel_.Poll();
        if (command == RemoteQuit) {
            onQuit_();
        } else if (command == RemoteStart || command == RemoteStop) {
            pending_.store(command, std::memory_order_release);
        }
        lock.lock();
        wake_.wait_for(lock, std::chrono::milliseconds(kPollMs), [this] { return ending_; });
    }
}

} // namespace qvx::app
