/*
 * Makes simulated analyzers available to the device layer as an ftdi::Backend. A SimulatedBus owns
 * the analyzers of one scenario and, with the real-time clock, a thread that paces them. One bus
 * at a time is installed for the process, either by InstallScenario or on the first ActiveBus call
 * from the environment, and BusMutex guards that choice. SimBackendImpl lists and opens its
 * devices; an open channel shares ownership of the bus, so a bus that has been replaced lives on
 * until its last channel is gone. A plain channel passes calls straight to the device, while a
 * bridge channel sends the data through a TransferRing.
 */
#include "device/ftdi/FtdiBackend.h"
#include "device/ftdi/TransferRing.h"
#include "device/ftdi/UsbPackets.h"
#include "device/sim/Simulator.h"

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <fstream>
#include <iostream>
#include <mutex>
#include <pthread.h>
#include <sstream>

namespace qvx::device::sim {

// The order matters: the log is opened first because each device is given it, and the thread
// starts last because it walks devices_ without a lock. A log that cannot be opened is reported
// but does not stop the simulation.
SimulatedBus::SimulatedBus(const Scenario& scenario, const std::string& commandLogPath) : realTime_(scenario.realTime)
{
    if (!commandLogPath.empty()) {
        log_ = std::fopen(commandLogPath.c_str(), "a");
        if (!log_)
            std::cerr << "Simulated analyzer: cannot open the command log \"" << commandLogPath << "\"\n";
    }
    for (const DeviceSpec& spec : scenario.devices)
        devices_.push_back(std::make_unique<SimulatedAnalyzer>(spec, scenario.realTime, scenario.bufferBytes, log_));
    for (auto& d : devices_)
        d->SetCommandHook([this] { OnCommand(); });
    if (realTime_)
        pacer_ = std::thread([this] { PaceLoop(); });
}

SimulatedBus::~SimulatedBus()
{
    {
        // The flag is set under the mutex so that the pacer cannot check it, find it false and
        // then fall asleep after the notification has passed.
        std::lock_guard<std::mutex> lock(wakeMutex_);
        stop_.store(true);
    }
    wake_.notify_all();
    if (pacer_.joinable())
        pacer_.join();
    // The devices hold the log as well, so they go before it is closed, and the thread that uses
    // them has been joined by now.
    devices_.clear();
    if (log_)
        std::fclose(log_);
}

// Returns the first device with this serial number, or null. The bus keeps ownership, so the
// pointer is good only while the bus lives.
SimulatedAnalyzer* SimulatedBus::Find(const std::string& serialNumber)
{
    for (auto& d : devices_)
        if (d->Spec().serialNumber == serialNumber)
            return d.get();
    return nullptr;
}

// Called through the hook of each device. It counts instead of setting a flag, so that PaceLoop
// can compare with an earlier count and notice a command that came while it was busy.
void SimulatedBus::OnCommand()
{
    {
        std::lock_guard<std::mutex> lock(wakeMutex_);
        ++commands_;
    }
    wake_.notify_all();
}

namespace {

// A negative result means that the clock could not be read, which PacerCpuSeconds takes as the
// sign to fall back on the stored value.
double CpuSecondsOf(clockid_t clock)
{
    timespec t{};
    if (clock_gettime(clock, &t) != 0)
        return -1;
    return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9;
}

} // namespace

// Reads the thread's own CPU clock while it runs. Before that clock is known and after the thread
// has ended, when its clock id no longer serves, the value in pacerCpu_ is returned.
double SimulatedBus::PacerCpuSeconds() const
{
    if (pacerClockKnown_.load(std::memory_order_acquire) && !pacerEnded_.load(std::memory_order_acquire)) {
        const double seconds = CpuSecondsOf(pacerClock_.load(std::memory_order_acquire));
        if (seconds >= 0)
            return seconds;
    }
    return pacerCpu_.load(std::memory_order_acquire);
}

void SimulatedBus::PaceLoop()
{
    pthread_setname_np(pthread_self(), "qvx-sim-pacer");
    clockid_t clock{};
    if (pthread_getcpuclockid(pthread_self(), &clock) == 0) {
        // The clock is stored before the flag, and the release on the flag publishes both: a
        // reader that sees the flag also sees the clock.
        pacerClock_.store(clock, std::memory_order_relaxed);
        pacerClockKnown_.store(true, std::memory_order_release);
    }
    while (!stop_.load(std::memory_order_relaxed)) {
        // Counted before the devices are asked: a command that comes while
        // they are asked is not missed, it ends the wait below at once.
        uint64_t seen = 0;
        {
            std::lock_guard<std::mutex> lock(wakeMutex_);
            seen = commands_;
        }
        bool producing = false;
        int pauseMs = 0;
        // Every device is asked in each round, even after one has produced. The first producer
        // sets the pause and the others can shorten it: pauses of 5 and 2 ms give 2. Taking the
        // minimum with the initial 0 would always give 0.
        for (auto& d : devices_) {
            if (!d->Pace())
                continue;
            // The soonest a producing device sends again.
            pauseMs = producing ? std::min(pauseMs, d->PauseMs()) : d->PauseMs();
            producing = true;
        }
        rounds_.fetch_add(1, std::memory_order_relaxed);
        if (producing) {
            // A command or a stop does not cut this sleep short, so the destructor may have to
            // wait for one pause before the thread ends.
            std::this_thread::sleep_for(std::chrono::milliseconds(std::max(pauseMs, kPacePauseMs)));
            continue;
        }
        std::unique_lock<std::mutex> lock(wakeMutex_);
        pacerWaiting_.store(true, std::memory_order_release);
        // There is no timeout: with no device producing, the thread sleeps until a command raises
        // the count or the bus is being destroyed. A spurious wake-up fails the test and goes back
        // to waiting.
        wake_.wait(lock, [&] { return stop_.load(std::memory_order_relaxed) || commands_ != seen; });
        pacerWaiting_.store(false, std::memory_order_release);
    }
    // Stored before pacerEnded_, so that a reader who sees the end also finds the final total.
    pacerCpu_.store(CpuSecondsOf(CLOCK_THREAD_CPUTIME_ID), std::memory_order_release);
    pacerEnded_.store(true, std::memory_order_release);
}

namespace {

// The mutex, the installed bus and the flag are local statics, built on first use, so they work
// however early the first call comes. Hold this mutex while touching the other two.
std::mutex& BusMutex()
{
    static std::mutex m;
    return m;
}
std::shared_ptr<SimulatedBus>& Installed()
{
    static std::shared_ptr<SimulatedBus> bus;
    return bus;
}
// True means that the installed bus is settled, even if it is null, and that the environment is
// not to be consulted.
bool& EnvironmentTried()
{
    static bool tried = false;
    return tried;
}

// Takes the variable first as the name of a built-in scenario and then as a file path, so a file
// called demo has to be given as ./demo. An unset or empty variable gives null without a message;
// an unreadable file or a bad scenario is reported and gives null too. ActiveBus calls this with
// BusMutex held.
std::shared_ptr<SimulatedBus> FromEnvironment()
{
    const char* name = std::getenv("QVX_SIMULATOR");
    if (!name || !*name)
        return nullptr;
    std::string text = BuiltinScenarioText(name);
    if (text.empty()) {
        std::ifstream in(name, std::ios::binary);
        if (!in) {
            std::cerr << "Simulated analyzer: cannot read the scenario \"" << name << "\"\n";
            return nullptr;
        }
        std::ostringstream all;
        all << in.rdbuf();
        text = all.str();
    }
    Scenario scenario;
    std::string error;
    if (!ParseScenario(text, scenario, error)) {
        std::cerr << "Simulated analyzer: scenario \"" << name << "\", " << error << "\n";
        return nullptr;
    }
    const char* log = std::getenv("QVX_SIMULATOR_LOG");
    return std::make_shared<SimulatedBus>(scenario, log ? log : "");
}

} // namespace

// Parses the text and builds the bus before taking the lock, so a bad text leaves the installed
// bus as it was. Setting the flag keeps the environment from being read later on.
std::shared_ptr<SimulatedBus> InstallScenario(const std::string& text, std::string* error,
                                              const std::string& commandLogPath)
{
    Scenario scenario;
    std::string why;
    if (!ParseScenario(text, scenario, why)) {
        if (error)
            *error = why;
        return nullptr;
    }
    auto bus = std::make_shared<SimulatedBus>(scenario, commandLogPath);
    std::lock_guard<std::mutex> lock(BusMutex());
    Installed() = bus;
    EnvironmentTried() = true;
    return bus;
}

void RemoveScenario()
{
    // Declared before the lock and therefore destroyed after it is released: ending a bus joins
    // its thread, and other callers should not be held up by that.
    std::shared_ptr<SimulatedBus> old;
    std::lock_guard<std::mutex> lock(BusMutex());
    old.swap(Installed());
    // With the flag set, ActiveBus returns null from now on and does not load the scenario of the
    // environment.
    EnvironmentTried() = true;
}

void ReloadFromEnvironment()
{
    std::shared_ptr<SimulatedBus> old;
    std::lock_guard<std::mutex> lock(BusMutex());
    old.swap(Installed());
    // Nothing is loaded here; the next ActiveBus call reads the environment again.
    EnvironmentTried() = false;
}

std::shared_ptr<SimulatedBus> ActiveBus()
{
    std::lock_guard<std::mutex> lock(BusMutex());
    if (!EnvironmentTried()) {
        // Set before the attempt, so that a failed load is not repeated, with its message, on
        // every call. The lock is held throughout, which keeps two threads from building two
        // buses.
        EnvironmentTried() = true;
        Installed() = FromEnvironment();
    }
    return Installed();
}

namespace {

// One open simulated device; keeps the bus alive while the handle lives.
class SimChannel : public ftdi::Channel {
public:
    SimChannel(std::shared_ptr<SimulatedBus> bus, SimulatedAnalyzer* device) : bus_(std::move(bus)), device_(device) {}
    // Gives back what TryOpen took in SimBackendImpl::Open. The body runs before bus_ is released,
    // so the device still exists.
    ~SimChannel() override { device_->Close(); }
    FT_STATUS QueueStatus(uint32_t& received) override { return device_->QueueStatus(received); }
    FT_STATUS WaitQueueStatus(uint32_t timeoutMs, uint32_t& received) override
    {
        return device_->WaitQueueStatus(timeoutMs, received);
    }
    FT_STATUS Read(void* buffer, uint32_t n, uint32_t& got) override { return device_->Read(buffer, n, got); }
    FT_STATUS Write(const void* buffer, uint32_t n, uint32_t& written) override
    {
        return device_->Write(buffer, n, written);
    }
    FT_STATUS Purge(uint32_t mask) override { return device_->Purge(mask); }
    FT_STATUS SetUsbParameters(uint32_t in, uint32_t out) override { return device_->SetUsbParameters(in, out); }
    FT_STATUS SetLatencyTimer(uint8_t ms) override { return device_->SetLatencyTimer(ms); }
    // Flow control, timeouts and port cycling have no effect on the simulated device; they report
    // success so that the host can go through its usual setup.
    FT_STATUS SetFlowControl(uint16_t, uint8_t, uint8_t) override { return FT_OK; }
    FT_STATUS SetBitMode(uint8_t mask, uint8_t mode) override { return device_->SetBitMode(mask, mode); }
    FT_STATUS SetTimeouts(uint32_t, uint32_t) override { return FT_OK; }
    FT_STATUS CyclePort() override { return FT_OK; }
    bool IsSimulated() const override { return true; }

protected:
    std::shared_ptr<SimulatedBus> bus_;
    SimulatedAnalyzer* device_;
};

// The device's side of a real FTDI bridge for the transfer ring: each
// submitted transfer is filled, when the host asks for its queue status, with
// what the device has sent, cut into 512-byte USB packets that each begin with
// two modem-status bytes.
class BridgeTransfers : public ftdi::TransferSource {
public:
    static constexpr size_t kPacket = 512;

    explicit BridgeTransfers(SimulatedAnalyzer* device) : device_(device) {}
    void Attach(ftdi::TransferRing* ring) { ring_ = ring; }

    // Only notes the transfer; data is put into it later by Fill.
    bool Submit(size_t slot, size_t bytes) override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        pending_.push_back({slot, bytes});
        return true;
    }
    void Cancel(size_t slot) override
    {
        // Whoever removes the slot from pending_ completes it, so a transfer cannot be completed
        // by both Cancel and Fill. Take has released the mutex by then, so a Submit made from
        // inside OnComplete would not lock it twice.
        if (Take(slot))
            ring_->OnComplete(slot, ftdi::TransferStatus::Cancelled, nullptr, 0);
    }

    // Completes pending transfers, oldest first, while the device has data.
    void Fill()
    {
        // The bound keeps a device that sends without a pause from holding the caller here.
        for (size_t round = 0; round < kRounds; ++round) {
            Pending p{};
            {
                std::lock_guard<std::mutex> lock(mutex_);
                if (pending_.empty())
                    return;
                // Copied but not removed: if the device has nothing to send, the transfer stays
                // first in the queue for the next call.
                p = pending_.front();
            }
            uint32_t waiting = 0;
            if (device_->QueueStatus(waiting) != FT_OK) {
                Complete(p.slot, ftdi::TransferStatus::NoDevice, 0);
                return;
            }
            if (waiting == 0)
                return;
            payload_.resize(ftdi::PayloadRoom(p.bytes, kPacket));
            uint32_t got = 0;
            const uint32_t want = std::min<uint32_t>(waiting, static_cast<uint32_t>(payload_.size()));
            if (device_->Read(payload_.data(), want, got) != FT_OK) {
                Complete(p.slot, ftdi::TransferStatus::Error, 0);
                return;
            }
            Complete(p.slot, ftdi::TransferStatus::Completed, Pack(got));
        }
    }

private:
    static constexpr size_t kRounds = 8;
    struct Pending {
        size_t slot;
        size_t bytes;
    };

    bool Take(size_t slot)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (auto it = pending_.begin(); it != pending_.end(); ++it) {
            if (it->slot == slot) {
                pending_.erase(it);
                return true;
            }
        }
        return false;
    }
    void Complete(size_t slot, ftdi::TransferStatus status, size_t length)
    {
        if (Take(slot))
            ring_->OnComplete(slot, status, packets_.data(), length);
    }
    // The payload as the chip sends it; returns the bytes on the wire.
    size_t Pack(size_t n)
    {
        // Each packet carries up to 510 bytes of data after its two status bytes, so 600 bytes
        // become packets of 512 and 92, or 604 on the wire. The test for an empty packets_ lets
        // the loop run once for n = 0, which gives a packet with the status bytes alone.
        packets_.clear();
        for (size_t at = 0; at < n || packets_.empty(); at += kPacket - ftdi::kModemStatusBytes) {
            const size_t chunk = std::min(n - at, kPacket - ftdi::kModemStatusBytes);
            packets_.push_back(0x31); // modem status: CTS, DSR
            packets_.push_back(0x60); // line status: transmitter empty
            packets_.insert(packets_.end(), payload_.begin() + static_cast<std::ptrdiff_t>(at),
                            payload_.begin() + static_cast<std::ptrdiff_t>(at + chunk));
        }
        return packets_.size();
    }

    SimulatedAnalyzer* device_;
    ftdi::TransferRing* ring_ = nullptr;
    std::mutex mutex_;
    std::deque<Pending> pending_;
    std::vector<uint8_t> payload_;
    std::vector<uint8_t> packets_;
};

// A device with the option "real-bridge": its port reports itself as a real
// device and its stream takes the road of a real one, through the transfer
// ring of the device layer.
class SimBridgeChannel : public SimChannel {
public:
    SimBridgeChannel(std::shared_ptr<SimulatedBus> bus, SimulatedAnalyzer* device)
        : SimChannel(std::move(bus), device), transfers_(device),
          ring_(transfers_, ftdi::TransferRing::Layout{4, 16384, BridgeTransfers::kPacket, 256u << 10})
    {
        // The source must know its ring before the ring starts, because transfers are completed
        // through that pointer.
        transfers_.Attach(&ring_);
        ring_.Start();
    }
    // The ring is stopped while transfers_ is still alive and before the base class closes the
    // device.
    ~SimBridgeChannel() override { ring_.Stop(std::chrono::seconds(1)); }

    FT_STATUS QueueStatus(uint32_t& received) override
    {
        transfers_.Fill();
        return ring_.QueueStatus(received);
    }
    FT_STATUS WaitQueueStatus(uint32_t timeoutMs, uint32_t& received) override
    {
        // What the ring holds is read at once; else the transfers complete
        // when the device has sent something.
        const FT_STATUS status = QueueStatus(received);
        if (status != FT_OK || received > 0)
            return status;
        uint32_t sent = 0;
        device_->WaitQueueStatus(timeoutMs, sent); // an unplugged device fails the transfers below
        return QueueStatus(received);
    }
    // Does not fill transfers itself: it hands out what the ring holds, which the queue status
    // calls have brought there.
    FT_STATUS Read(void* buffer, uint32_t n, uint32_t& got) override { return ring_.Read(buffer, n, got); }
    FT_STATUS Purge(uint32_t mask) override
    {
        // Received data may wait in two places, in the ring and still in the device, so a receive
        // purge has to empty both.
        if (mask & FT_PURGE_RX)
            ring_.Purge();
        return device_->Purge(mask);
    }
    FT_STATUS SetUsbParameters(uint32_t in, uint32_t out) override
    {
        // The device decides first; the ring takes over the new transfer size only if the device
        // accepted it.
        const FT_STATUS status = device_->SetUsbParameters(in, out);
        if (status == FT_OK)
            ring_.SetTransferBytes(in);
        return status;
    }
    bool IsSimulated() const override { return false; }

private:
    // The ring refers to transfers_, so it has to be declared after it: it is then built later and
    // destroyed earlier.
    BridgeTransfers transfers_;
    ftdi::TransferRing ring_;
};

class SimBackendImpl : public ftdi::Backend {
public:
    void List(std::vector<ftdi::DeviceEntry>& out) override
    {
        // This local reference keeps the devices alive during the loop even if another thread
        // removes the scenario meanwhile.
        auto bus = ActiveBus();
        if (!bus)
            return;
        for (size_t i = 0; i < bus->DeviceCount(); ++i) {
            SimulatedAnalyzer& d = bus->Device(i);
            out.push_back(
                ftdi::DeviceEntry{d.Spec().serialNumber, d.Spec().description, 0x04036014u, d.IsOpen() ? 1u : 0u});
        }
    }
    std::unique_ptr<ftdi::Channel> Open(const std::string& serialNumber, FT_STATUS& status) override
    {
        auto bus = ActiveBus();
        status = FT_DEVICE_NOT_FOUND;
        if (!bus)
            return nullptr;
        for (size_t i = 0; i < bus->DeviceCount(); ++i) {
            SimulatedAnalyzer& d = bus->Device(i);
            if (d.Spec().serialNumber != serialNumber)
                continue;
            if (!d.TryOpen()) {
                status = FT_DEVICE_NOT_OPENED; // open elsewhere
                // The search goes on because the parser allows several devices with the same
                // serial number, and a later one may still open.
                continue;
            }
            if (d.Spec().realBridge)
                return std::make_unique<SimBridgeChannel>(bus, &d);
            return std::make_unique<SimChannel>(bus, &d);
        }
        return nullptr;
    }
};

} // namespace
} // namespace qvx::device::sim

namespace qvx::device::ftdi {

// Returns null while no bus is active, so the result also tells whether there is a simulator. The
// call can itself trigger the load from the environment. The backend keeps no state and asks for
// the active bus each time, so one static object serves any scenario.
Backend* SimulatorBackend()
{
    static sim::SimBackendImpl backend;
    return sim::ActiveBus() ? &backend : nullptr;
}

} // namespace qvx::device::ftdi
