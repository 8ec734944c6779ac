/*
 * Sleeps for callers and runs a one-shot timer on its own thread. Start and Stop raise a
 * generation number under the mutex, and a waiting thread whose number is out of date leaves
 * without raising the flag. Stop also joins that thread.
 */
#include "device/Timer.h"

#include <chrono>

namespace zrb {

void SleepMs(int milliseconds)
{
    if (milliseconds > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    else
        std::this_thread::yield();
}

Timer::Timer(unsigned intervalMs, std::atomic<int>* flag) : interval_(intervalMs ? intervalMs : 1), flag_(flag) {}

Timer::~Timer()
{
    Stop();
}

bool Timer::Start()
{
    // Joins the previous thread first: assigning to a std::thread that is still joinable ends the
    // program.
    Stop();
    unsigned generation;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        generation = ++generation_;
        pending_.store(true, std::memory_order_release);
    }
    thread_ = std::thread([this, generation] { Run(generation); });
    return true;
}

bool Timer::Stop()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ++generation_; // a waiting thread sees it and leaves without firing
        pending_.store(false, std::memory_order_release);
    }
    wake_.notify_all();
    if (thread_.joinable())
        thread_.join();
    return false;
}

void Timer::Run(unsigned generation)
{
    std::unique_lock<std::mutex> lock(mutex_);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(interval_);
    // The condition is tested before the first wait, so a Stop that came before this thread got
    // the lock still counts.
    if (wake_.wait_until(lock, deadline, [&] { return generation_ != generation; }))
        return;
    // The flag goes up before pending_ drops, so a caller that sees a fired timer as no longer
    // pending also sees its flag.
    if (flag_)
        flag_->store(1, std::memory_order_release);
    pending_.store(false, std::memory_order_release);
}

} // namespace zrb
