#pragma once

#include <atomic>
#include <thread>
#include <vector>

namespace zrb {
class Fifo;
}
namespace qvx::device {
class FtdiPort;
}

namespace qvx::app {

// The recorder's USB reader thread: moves the analyzer's bytes from the port
// into the fifo in blocks. It never touches the analyzer object; all commands
// are sent by the main thread.
class Reader {
public:
    static constexpr int kReadSize = 65536;
    // Reads that keep failing this long mean the analyzer is gone.
    static constexpr int kFailureTimeoutMs = 1000;
    // At the stop the port is drained until it stays quiet this long (or the
    // drain has taken kDrainLimitMs), so what the analyzer sent before its stop
    // still reaches the fifo.
    static constexpr int kDrainQuietMs = 100;
    static constexpr int kDrainLimitMs = 3000;

    // sleepMs: the nice interval slept when nothing was read or the fifo is full.
    Reader(device::FtdiPort* port, zrb::Fifo* fifo, int sleepMs);
    ~Reader();

    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    void Run();
    // Asks the thread to drain the port and end; it keeps putting the drained
    // bytes into the fifo while the consumer empties it.
    void RequestStop();
    // Gives up on bytes that the fifo cannot take (the consumer has stopped).
    void Abandon();
    // Waits for the thread to end.
    void Join();

    // The thread has ended (after a stop request or a failing port).
    bool IsFinished() const { return finished_.load(std::memory_order_acquire); }
    // Port reads failed for longer than kFailureTimeoutMs.
    bool HasFailed() const { return failed_.load(std::memory_order_acquire); }

private:
    void Entry();
    // Puts n bytes into the fifo, waiting while it is full; false when abandoned.
    bool PutAll(const char* data, int n);
    void Pause() const;

    device::FtdiPort* port_;
    zrb::Fifo* fifo_;
    int sleepMs_;
    std::vector<char> buffer_;
    std::atomic<bool> stopRequested_{false};
    std::atomic<bool> abandoned_{false};
    std::atomic<bool> finished_{false};
    std::atomic<bool> failed_{false};
    std::thread thread_;
};

} // namespace qvx::app
