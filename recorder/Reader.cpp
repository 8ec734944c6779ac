#include "recorder/Reader.h"

#include "device/Fifo.h"
#include "device/FtdiPort.h"

#include <chrono>
#include <pthread.h>

namespace qvx::app {

using Clock = std::chrono::steady_clock;

Reader::Reader(device::FtdiPort* port_, zrb::Fifo* fifo_, int sleepMs_)
    : port(port_), fifo(fifo_), sleepMs(sleepMs_), buffer(kReadSize)
{
}

Reader::~Reader()
{
    Abandon();
    RequestStop();
    Join();
}

void Reader::Run()
{
    if (!thread.joinable()) {
        thread = std::thread([this] { Entry(); });
    }
}

void Reader::RequestStop()
{
    stopRequested.store(true, std::memory_order_release);
}

void Reader::Abandon()
{
    abandoned.store(true, std::memory_order_release);
}

void Reader::Join()
{
    if (thread.joinable()) {
        thread.join();
    }
}

void Reader::Pause() const
{
    if (sleepMs > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(sleepMs));
    } else {
        std::this_thread::yield();
    }
}

bool Reader::PutAll(const char* data, int n)
{
    Clock::time_point stuckSince{};
    bool stuck = false;
    while (n > 0) {
        const int put = fifo->Write(data, n);
        data += put;
        n -= put;
        if (n == 0) {
            break;
        }
        // A full fifo keeps the bytes here (the driver's buffer backs up
        // behind them). After a stop request the consumer goes on emptying
        // the fifo until this thread ends; should it no longer do so, the
        // wait ends instead of hanging the stop.
        if (abandoned.load(std::memory_order_acquire)) {
            return false;
        }
        if (stopRequested.load(std::memory_order_acquire)) {
            const auto now = Clock::now();
            if (put > 0 || !stuck) {
                stuck = true;
                stuckSince = now;
            } else if (now - stuckSince >= std::chrono::milliseconds(kDrainLimitMs)) {
                abandoned.store(true, std::memory_order_release); // no drain either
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
    while (!stopRequested.load(std::memory_order_acquire)) {
        const int got = port->Read(buffer.data(), kReadSize);
        if (got < 0) {
            const auto now = Clock::now();
            if (!failing) {
                failing = true;
                failingSince = now;
            } else if (now - failingSince >= std::chrono::milliseconds(kFailureTimeoutMs)) {
                failed.store(true, std::memory_order_release);
                finished.store(true, std::memory_order_release);
                return;
            }
            Pause();
            continue;
        }
        failing = false;
        if (got == 0) {
            Pause();
            continue;
        }
        if (!PutAll(buffer.data(), got)) {
            break;
        }
    }

    // Drain: what the analyzer sent up to its stop still goes to the fifo.
    const auto start = Clock::now();
    auto lastData = start;
    while (!abandoned.load(std::memory_order_acquire)) {
        const auto now = Clock::now();
        if (now - lastData >= std::chrono::milliseconds(kDrainQuietMs) ||
            now - start >= std::chrono::milliseconds(kDrainLimitMs)) {
            break;
        }
        const int got = port->Read(buffer.data(), kReadSize);
        if (got < 0) {
            break;
        }
        if (got == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(sleepMs > 0 ? sleepMs : 1));
            continue;
        }
        lastData = Clock::now();
        if (!PutAll(buffer.data(), got)) {
            break;
        }
    }
    finished.store(true, std::memory_order_release);
}

} // namespace qvx::app
