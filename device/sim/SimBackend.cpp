#include "device/ftdi/FtdiBackend.h"
#include "device/sim/Simulator.h"

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iostream>
#include <mutex>
#include <sstream>

namespace qvx::device::sim {

SimulatedBus::SimulatedBus(const Scenario& scenario, const std::string& commandLogPath) : realTime_(scenario.realTime)
{
    if (!commandLogPath.empty()) {
        log_ = std::fopen(commandLogPath.c_str(), "a");
        if (!log_)
            std::cerr << "Simulated analyzer: cannot open the command log \"" << commandLogPath << "\"\n";
    }
    for (const DeviceSpec& spec : scenario.devices)
        devices_.push_back(std::make_unique<SimulatedAnalyzer>(spec, scenario.realTime, scenario.bufferBytes, log_));
    if (realTime_)
        pacer_ = std::thread([this] { PaceLoop(); });
}

SimulatedBus::~SimulatedBus()
{
    stop_.store(true);
    if (pacer_.joinable())
        pacer_.join();
    devices_.clear();
    if (log_)
        std::fclose(log_);
}

SimulatedAnalyzer* SimulatedBus::Find(const std::string& serialNumber)
{
    for (auto& d : devices_)
        if (d->Spec().serialNumber == serialNumber)
            return d.get();
    return nullptr;
}

void SimulatedBus::PaceLoop()
{
    while (!stop_.load(std::memory_order_relaxed)) {
        for (auto& d : devices_)
            d->Pace();
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        pacerCpu_.store(static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9, std::memory_order_release);
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
}

namespace {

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
bool& EnvironmentTried()
{
    static bool tried = false;
    return tried;
}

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
    std::shared_ptr<SimulatedBus> old;
    std::lock_guard<std::mutex> lock(BusMutex());
    old.swap(Installed());
    EnvironmentTried() = true;
}

void ReloadFromEnvironment()
{
    std::shared_ptr<SimulatedBus> old;
    std::lock_guard<std::mutex> lock(BusMutex());
    old.swap(Installed());
    EnvironmentTried() = false;
}

std::shared_ptr<SimulatedBus> ActiveBus()
{
    std::lock_guard<std::mutex> lock(BusMutex());
    if (!EnvironmentTried()) {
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
    ~SimChannel() override { device_->Close(); }
    FT_STATUS QueueStatus(uint32_t& received) override { return device_->QueueStatus(received); }
    FT_STATUS Read(void* buffer, uint32_t n, uint32_t& got) override { return device_->Read(buffer, n, got); }
    FT_STATUS Write(const void* buffer, uint32_t n, uint32_t& written) override
    {
        return device_->Write(buffer, n, written);
    }
    FT_STATUS Purge(uint32_t mask) override { return device_->Purge(mask); }
    FT_STATUS SetUsbParameters(uint32_t in, uint32_t out) override { return device_->SetUsbParameters(in, out); }
    FT_STATUS SetLatencyTimer(uint8_t ms) override { return ms >= 2 ? FT_OK : FT_INVALID_PARAMETER; }
    FT_STATUS SetFlowControl(uint16_t, uint8_t, uint8_t) override { return FT_OK; }
    FT_STATUS SetBitMode(uint8_t mask, uint8_t mode) override { return device_->SetBitMode(mask, mode); }
    FT_STATUS SetTimeouts(uint32_t, uint32_t) override { return FT_OK; }
    FT_STATUS CyclePort() override { return FT_OK; }
    bool IsSimulated() const override { return true; }

private:
    std::shared_ptr<SimulatedBus> bus_;
    SimulatedAnalyzer* device_;
};

class SimBackendImpl : public ftdi::Backend {
public:
    void List(std::vector<ftdi::DeviceEntry>& out) override
    {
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
            if (d.TryOpen())
                return std::make_unique<SimChannel>(bus, &d);
            status = FT_DEVICE_NOT_OPENED; // open elsewhere
        }
        return nullptr;
    }
};

} // namespace
} // namespace qvx::device::sim

namespace qvx::device::ftdi {

Backend* SimulatorBackend()
{
    static sim::SimBackendImpl backend;
    return sim::ActiveBus() ? &backend : nullptr;
}

} // namespace qvx::device::ftdi
