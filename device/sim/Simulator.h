#pragma once

#include "device/sim/Scenario.h"
#include "device/sim/SimulatedAnalyzer.h"

#include <atomic>
#include <condition_variable>
#include <ctime>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace qvx::device::sim {

// The simulated devices of this process, built from one scenario. With
// real-time pacing a thread of its own produces their streams while a device
// records, as often as the bridge would send them: at the quick pace while a
// line fills a USB packet within the latency timer, else once a latency
// timer; while none records, it sleeps until the next command to any of them.
class SimulatedBus {
public:
    // commandLogPath: a file that receives one line "serial<TAB>command" per
    // command (appended, flushed at once); "" for none.
    SimulatedBus(const Scenario& scenario, const std::string& commandLogPath);
    ~SimulatedBus();
    SimulatedBus(const SimulatedBus&) = delete;
    SimulatedBus& operator=(const SimulatedBus&) = delete;

    size_t DeviceCount() const { return devices_.size(); }
    SimulatedAnalyzer& Device(size_t index) { return *devices_.at(index); }
    SimulatedAnalyzer* Find(const std::string& serialNumber);
    bool RealTime() const { return realTime_; }
    // The shortest pause between two rounds of the pacing thread while a
    // device produces (the pause of a fast line): what became due meanwhile
    // goes out at once, so the stream keeps the line's pace. The shortest
    // latency timer of the USB bridge: a real analyzer on a slow line holds
    // its bytes back as long, or longer (SimulatedAnalyzer::PacePauseMs).
    static constexpr int kPacePauseMs = SimulatedAnalyzer::kShortestLatencyMs;
    // Rounds of the pacing thread so far (each asks every device for what is due).
    std::uint64_t PaceRounds() const { return rounds_.load(std::memory_order_relaxed); }
    // CPU time of the pacing thread so far (asked of the thread's clock, not
    // taken on every round).
    double PacerCpuSeconds() const;
    // The pacing thread sleeps until a command: no device has anything to produce.
    bool PacerWaiting() const { return pacerWaiting_.load(std::memory_order_acquire); }

private:
    void PaceLoop();
    void OnCommand();

    bool realTime_;
    std::FILE* log_ = nullptr;
    std::vector<std::unique_ptr<SimulatedAnalyzer>> devices_;
    std::atomic<bool> stop_{false};
    std::atomic<double> pacerCpu_{0}; // once the pacing thread has ended
    std::atomic<bool> pacerEnded_{false};
    std::atomic<clockid_t> pacerClock_{0}; // the pacing thread's CPU clock (pacerClockKnown_)
    std::atomic<bool> pacerClockKnown_{false};
    std::atomic<bool> pacerWaiting_{false};
    std::atomic<std::uint64_t> rounds_{0};
    std::mutex wakeMutex_;
    std::condition_variable wake_;
    uint64_t commands_ = 0; // under wakeMutex_
    std::thread pacer_;
};

// Replaces the process's simulated bus (tests); null text removes it. Returns
// the new bus, or null with the parse error in *error.
std::shared_ptr<SimulatedBus> InstallScenario(const std::string& text, std::string* error = nullptr,
                                              const std::string& commandLogPath = "");
void RemoveScenario();
// Forgets any installed bus; the next use reads QVX_SIMULATOR again.
void ReloadFromEnvironment();
// The bus in use: the installed one, else the one QVX_SIMULATOR names ("demo",
// "stress" or a scenario file), created on first use; null without either.
std::shared_ptr<SimulatedBus> ActiveBus();

} // namespace qvx::device::sim
