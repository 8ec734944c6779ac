#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace zrb {

// Blocks the calling thread for that many milliseconds.
void SleepMs(int milliseconds);

// One-shot timer: raises the caller's flag once its interval has passed.
class Timer {
public:
    // An interval of 0 is taken as 1 ms; the flag may be null.
    Timer(unsigned intervalMs, std::atomic<int>* flag);
    ~Timer();
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    // Restarts a pending timer; true.
    bool Start();
    // Forgets a pending timer; always false.
    bool Stop();
    bool IsPending() const { return pending_.load(std::memory_order_acquire); }
    unsigned Interval() const { return interval_; }

private:
    void Run(unsigned generation);

    unsigned interval_;
    std::atomic<int>* flag_;
    std::atomic<bool> pending_{false};
    std::mutex mutex_;
    std::condition_variable wake_;
    unsigned generation_ = 0;
    std::thread thread_;
};

} // namespace zrb
