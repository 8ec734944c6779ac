/*
 * Runs one thread that copies port bytes into the fifo until a stop request or a lasting read
 * failure. Entry() reads in a loop, then drains the port after a stop, and passes its blocks to
 * PutAll(), which waits while the fifo is full. The atomic flags are set but never cleared, so a
 * Reader serves a single run. After RequestStop() the consumer keeps emptying the fifo until
 * IsFinished(), or calls Abandon(), before it joins.
 */
#include "recorder/Reader.h"

#include "device/Fifo.h"
#include "device/FtdiPort.h"

#include <chrono>
#include <pthread.h>

namespace qvx::app {

using Clock = std::chrono::steady_clock;

Reader::Reader(device::FtdiPort* port, zrb::Fifo* fifo, int sleepMs)
    : port_(port), fifo_(fifo), sleepMs_(sleepMs), buffer_(kReadSize)
{
}

Reader::~Reader()
{
    // Abandoning comes first, so a thread that sees the stop request also sees this flag and skips
    // the drain instead of waiting on a fifo nobody empties.
    Abandon();
    RequestStop();
    Join();
}

void Reader::Run()
{
    if (!thread_.joinable()) {
        thread_ = std::thread([this] { Entry(); });
    }
}

void Reader::RequestStop()
{
    stopRequested_.store(true, std::memory_order_release);
}

void Reader::Abandon()
{
    abandoned_.store(true, std::memory_order_release);
}

void Reader::Join()
{
    if (thread_.joinable()) {
        thread_.join();
    }
}

void Reader::Pause() const
{
    if (sleepMs_ > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(sleepMs_));
    } else {
        std::this_thread::yield();
    }
}

bool Reader::PutAll(const char* data, int n)
{
    Clock::time_point stuckSince{};
    bool stuck = false;
    while (n > 0) {
        const int put = fifo_->Write(data, n);
        data += put;
        n -= put;
        if (n == 0) {
            break;
        }
        // A full fifo keeps the bytes here (the driver's buffer backs up
        // behind them). After a stop request the consumer goes on emptying
        // the fifo until this thread ends; should it no longer do so, the
        // wait ends instead of hanging the stop.
        if (abandoned_.load(std::memory_order_acquire)) {
            return false;
        }
        if (stopRequested_.load(std::memory_order_acquire)) {
            const auto now = Clock::now();
            // Any bytes that fit restart the clock, so only 3000 ms without progress after a stop
            // ends the wait.
            if (put > 0 || !stuck) {
                stuck = true;
                stuckSince = now;
            } else if (now - stuckSince >= std::chrono::milliseconds(kDrainLimitMs)) {
                abandoned_.store(true, std::memory_order_release); // no drain either
                return false;
            }
        }
        Pause();
    }
    return true;
}

void Reader::Entry()
{
    pthread_setname_np(pthread_self(), "qvx-reader");
    Clock::time_point failingSince{};
    bool failing = false;
    while (!stopRequested_.load(std::memory_order_acquire)) {
        const int got = port_->Read(buffer_.data(), kReadSize);
        if (got < 0) {
            const auto now = Clock::now();
            if (!failing) {
                failing = true;
                failingSince = now;
            } else if (now - failingSince >= std::chrono::milliseconds(kFailureTimeoutMs)) {
                // Set before finished_, so whoever sees the thread finished can already see why.
                failed_.store(true, std::memory_order_release);
                finished_.store(true, std::memory_order_release);
                return;
            }
            Pause();
            continue;
        }
        // An empty read also ends a run of failures; only an unbroken run reaches the limit.
        failing = false;
        if (got == 0) {
            Pause();
            continue;
        }
        if (!PutAll(buffer_.data(), got)) {
            break;
        }
    }

    // Drain: what the analyzer sent up to its stop still goes to the fifo.
    const auto start = Clock::now();
    // Bytes arriving every 50 ms keep renewing the quiet time, and then the 3000 ms counted from
    // start ends the drain.
    auto lastData = start;
    while (!abandoned_.load(std::memory_order_acquire)) {
        const auto now = Clock::now();
        if (now - lastData >= std::chrono::milliseconds(kDrainQuietMs) ||
            now - start >= std::chrono::milliseconds(kDrainLimitMs)) {
            break;
        }
        const int got = port_->Read(buffer_.data(), kReadSize);
        if (got < 0) {
            break;
        }
        if (got == 0) {
            // Sleeps at least 1 ms, where Pause() might only yield and spin through the quiet
            // time.
            std::this_thread::sleep_for(std::chrono::milliseconds(sleepMs_ > 0 ? sleepMs_ : 1));
            continue;
        }
        lastData = Clock::now();
        if (!PutAll(buffer_.data(), got)) {
            break;
        }
    }
    // Set after the last fifo write, so a consumer must test this before it tests for an empty
    // fifo.
    finished_.store(true, std::memory_order_release);
}

} // namespace qvx::app
