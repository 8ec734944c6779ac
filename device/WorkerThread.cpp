#include "device/WorkerThread.h"

#include "device/BugTrace.h"
#include "device/Fifo.h"
#include "device/FtdiPort.h"
#include "device/ReadPace.h"
#include "device/Timer.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <pthread.h>
#include <thread>

namespace qvx::device {

namespace {

// After a stop request the port is drained for at most this many blocks, so a
// device that keeps streaming cannot hold the thread.
constexpr int kMaxDrainBlocks = 64;

double ThreadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9;
}

} // namespace

WorkerThread::WorkerThread(FtdiPort* port, zrb::Fifo* fifo) : port_(port), fifo_(fifo) {}

WorkerThread::~WorkerThread()
{
    Delete();
}

bool WorkerThread::Run()
{
    if (thread_.joinable())
        return false;
    stop_.store(false, std::memory_order_release);
    thread_ = std::thread([this] {
        Entry();
        cpuSeconds_.store(ThreadCpuSeconds(), std::memory_order_release);
    });
    return true;
}

void WorkerThread::Delete()
{
    stop_.store(true, std::memory_order_release);
    if (thread_.joinable())
        thread_.join();
    reading_.store(false, std::memory_order_release);
}

void WorkerThread::SetReadAhead(int bytes)
{
    const int size = std::min(std::max(bytes, 0), kMaxReadSize);
    readSize_.store(size - size % 510, std::memory_order_relaxed);
}

WorkerConnected::WorkerConnected(FtdiPort* port, zrb::Fifo* fifo) : WorkerThread(port, fifo), buffer_(kMaxReadSize) {}

// Join here, before the buffer goes: the base destructor would be too late.
WorkerConnected::~WorkerConnected()
{
    Delete();
}

int WorkerConnected::Entry()
{
    // Named for per-thread figures (top -H, scripts/measure-idle.sh).
    pthread_setname_np(pthread_self(), "qvx-usb-reader");
    BugTrace& trace = BugTrace::Global();
    if (trace.Enabled())
        trace.Write("Start worker thread");
    if (port_) {
        port_->SetFlowControl(true);
        port_->Purge();
    }
    reading_.store(true, std::memory_order_release);
    bool fullTraced = false;
    bool failureTraced = false;
    // A quiet line is read less often (a stopped server then costs next to
    // nothing); the first byte brings the quick pace back.
    ReadPace pace(kQuickReadMs);
    while (!TestDestroy()) {
        const int size = ReadSize();
        const int n = port_ ? port_->Read(buffer_.data(), size) : 0;
        reads_.fetch_add(1, std::memory_order_relaxed);
        if (n >= 0)
            readPause_.store(pace.AfterRead(n, size), std::memory_order_relaxed);
        if (n == 0) {
            AwaitData();
            continue;
        }
        if (n < 0) {
            // Trace once, then pause between attempts instead of flooding.
            readFailures_.fetch_add(1, std::memory_order_relaxed);
            if (!failureTraced && trace.Enabled())
                trace.Write("USB Read returns -1 (I/O Error)");
            failureTraced = true;
            zrb::SleepMs(10);
            continue;
        }
        int done = 0;
        while (done < n) {
            done += fifo_->Write(buffer_.data() + done, n - done);
            if (done == n)
                break;
            if (TestDestroy())
                break; // the consumer may be gone: the rest is dropped
            fifoCounter_.fetch_add(1, std::memory_order_relaxed);
            if (!fullTraced && trace.Enabled())
                trace.Write("Worker fifo full!");
            fullTraced = true;
            zrb::SleepMs(1);
        }
        // A read that took all there was: what comes next is a pause away.
        if (pace.Pause() > 0)
            AwaitData();
    }
    // Leave the port clean for its next user, within a bounded number of reads.
    if (port_) {
        for (int i = 0; i < kMaxDrainBlocks; ++i)
            if (port_->Read(buffer_.data(), kMaxReadSize) <= 0)
                break;
    }
    return 0;
}

void WorkerConnected::AwaitData()
{
    if (!port_) {
        zrb::SleepMs(ReadPace::kIdleMs);
        return;
    }
    const auto start = std::chrono::steady_clock::now();
    const int waiting = port_->WaitForData(ReadPace::kIdleMs);
    if (waiting >= ReadSize())
        return;
    // Bytes that came sooner than the quick pace wait for it (a failing
    // port as well, so that it is not asked in a busy loop).
    const auto soonest = start + std::chrono::milliseconds(kQuickReadMs);
    if (waiting != 0 && std::chrono::steady_clock::now() < soonest)
        std::this_thread::sleep_until(soonest);
}

WorkerDisconnected::~WorkerDisconnected()
{
    Delete();
}

int WorkerDisconnected::Entry()
{
    reading_.store(true, std::memory_order_release);
    // Short naps so that a stop request is seen promptly.
    while (!TestDestroy())
        zrb::SleepMs(10);
    return 0;
}

} // namespace qvx::device
