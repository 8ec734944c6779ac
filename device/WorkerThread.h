#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

namespace zrb {
class Fifo;
}

namespace qvx::device {

class FtdiPort;

// The USB reader thread: moves the analyzer's bytes from the port into the fifo.
// The owner starts it with Run and ends it with Delete (ask to stop, then join);
// the destructor does the same, so the thread never outlives the port or fifo.
class WorkerThread {
public:
    static constexpr int kDefaultReadSize = 8192;
    static constexpr int kMaxReadSize = 65536;

    WorkerThread(FtdiPort* port, zrb::Fifo* fifo);
    virtual ~WorkerThread();
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    bool Run();
    void Delete();
    bool IsRunning() const { return thread_.joinable(); }
    bool TestDestroy() const { return stop_.load(std::memory_order_acquire); }
    // True once the reader has set up the port (flow control, purge) and reads.
    bool IsReading() const { return reading_.load(std::memory_order_acquire); }

    // Read size = min(bytes, 65536) cut down to a multiple of 510.
    void SetReadAhead(int bytes);
    int ReadSize() const { return readSize_.load(std::memory_order_relaxed); }
    virtual void ResetCounter() = 0;
    // CPU time the thread used, known once it has ended.
    double CpuSeconds() const { return cpuSeconds_.load(std::memory_order_acquire); }
    // Times the reader found the fifo full since the last reset.
    uint32_t FifoCounter() const { return fifoCounter_.load(std::memory_order_relaxed); }

protected:
    virtual int Entry() = 0;

    FtdiPort* port_;
    zrb::Fifo* fifo_;
    std::atomic<uint32_t> fifoCounter_{0};
    std::atomic<int> readSize_{kDefaultReadSize};
    std::atomic<bool> reading_{false};

private:
    std::atomic<bool> stop_{false};
    std::atomic<double> cpuSeconds_{0};
    std::thread thread_;
};

// Reads the port as the bridge delivers: a read that took all there was (or
// found nothing) is followed by a wait for the port's next bytes, at most the
// idle pace, so a slow line is read once for each packet the bridge sends and
// a quiet port once an idle pace. Bytes that come sooner than the quick pace
// after the wait began wait for it: a fast line is read in blocks.
class WorkerConnected : public WorkerThread {
public:
    // The shortest pause after a read that took all there was: the shortest
    // latency timer of the USB bridge, which on a slow line sends no sooner.
    static constexpr int kQuickReadMs = 2;

    WorkerConnected(FtdiPort* port, zrb::Fifo* fifo);
    ~WorkerConnected() override;
    void ResetCounter() override { fifoCounter_.store(0, std::memory_order_relaxed); }
    // Failed reads since the start (traced once, then counted).
    uint32_t ReadFailures() const { return readFailures_.load(std::memory_order_relaxed); }
    // How quiet the port has been (ReadPace): the quick pace while bytes
    // come, growing to the idle pace on a quiet port.
    int ReadPause() const { return readPause_.load(std::memory_order_relaxed); }
    // Reads of the port since the start.
    uint64_t Reads() const { return reads_.load(std::memory_order_relaxed); }

protected:
    int Entry() override;

private:
    void AwaitData();

    std::vector<char> buffer_;
    std::atomic<uint64_t> reads_{0};
    std::atomic<uint32_t> readFailures_{0};
    std::atomic<int> readPause_{0};
};

// Offline stand-in: only waits to be stopped.
class WorkerDisconnected : public WorkerThread {
public:
    using WorkerThread::WorkerThread;
    ~WorkerDisconnected() override;
    void ResetCounter() override {}

protected:
    int Entry() override;
};

} // namespace qvx::device
