#pragma once

// Helpers of the device tests: a simulated bus per test with its own command
// log, and draining a port or fifo through the decoder.

#include "device/Fifo.h"
#include "device/FtdiPort.h"
#include "device/RawEventDecoder.h"
#include "device/sim/Simulator.h"
#include "libqvxcommon/core/LogEvent.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace qvx::device::test {

// Waits until done() holds (true) or 20 seconds have passed (false): the
// reader and pacer threads take their time on a busy machine. True once done()
// was seen to hold: a state that lasts only a moment (a pacer that a command
// wakes again right after it fell asleep) is not asked twice.
inline bool WaitUntil(const std::function<bool()>& done)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    do {
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    } while (std::chrono::steady_clock::now() < end);
    return done();
}

inline std::string UniqueTempPath(const std::string& stem)
{
    static int counter = 0;
    return (std::filesystem::temp_directory_path() /
            (stem + "-" + std::to_string(getpid()) + "-" + std::to_string(++counter)))
        .string();
}

// Installs a scenario for one test and removes it (and its log) afterwards.
class ScopedScenario {
public:
    explicit ScopedScenario(const std::string& text) : logPath_(UniqueTempPath("qvx-simlog"))
    {
        std::string error;
        bus_ = sim::InstallScenario(text, &error, logPath_);
        EXPECT_TRUE(bus_) << error;
    }
    ~ScopedScenario()
    {
        bus_.reset();
        sim::RemoveScenario();
        std::filesystem::remove(logPath_);
    }
    sim::SimulatedBus& Bus() { return *bus_; }
    sim::SimulatedAnalyzer& Device(size_t i = 0) { return bus_->Device(i); }
    const std::string& LogPath() const { return logPath_; }
    std::string LogText() const
    {
        std::ifstream in(logPath_);
        std::ostringstream all;
        all << in.rdbuf();
        return all.str();
    }

private:
    std::string logPath_;
    std::shared_ptr<sim::SimulatedBus> bus_;
};

// One decoded item: an event (result 4) or a marker (result 0 with a marker type).
struct Decoded {
    common::LogEvent event;
    int result;
};

// Decodes every whole item of `bytes`, skipping bytes as the data pump does.
inline std::vector<Decoded> DecodeAll(RawEventDecoder& decoder, const std::vector<uint8_t>& bytes, uint64_t& carry,
                                      bool nineBit = false)
{
    std::vector<Decoded> out;
    size_t i = 0;
    while (i + 4 <= bytes.size()) {
        common::LogEvent e;
        const int r = decoder.Decode(bytes.data() + i, e, carry, nineBit);
        if (r < 0) {
            i += static_cast<size_t>(-r);
            out.push_back({e, r});
            continue;
        }
        i += 4;
        if (r == RawEventDecoder::kEvent ||
            (e.Type() >= common::EventMarkerValue && e.Type() <= common::EventMarkerLinkState))
            out.push_back({e, r});
    }
    return out;
}

// How many events of `type` the bytes hold, decoded from their start.
inline int CountEventsOfType(const std::vector<uint8_t>& bytes, uint8_t type)
{
    RawEventDecoder decoder;
    uint64_t carry = 0;
    int count = 0;
    for (const auto& d : DecodeAll(decoder, bytes, carry))
        count += d.result == RawEventDecoder::kEvent && d.event.Type() == type;
    return count;
}

// Reads the port until `done` holds for what arrived (or the timeout passes).
inline std::vector<uint8_t> ReadUntil(FtdiPort& port, const std::function<bool(const std::vector<uint8_t>&)>& done,
                                      std::chrono::seconds timeout = std::chrono::seconds(20))
{
    std::vector<uint8_t> all;
    std::vector<uint8_t> buffer(65536);
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!done(all) && std::chrono::steady_clock::now() < end) {
        const int n = port.Read(buffer.data(), static_cast<int>(buffer.size()));
        if (n > 0)
            all.insert(all.end(), buffer.begin(), buffer.begin() + n);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return all;
}

inline std::vector<uint8_t> ReadAvailable(FtdiPort& port)
{
    std::vector<uint8_t> all;
    std::vector<uint8_t> buffer(65536);
    for (;;) {
        const int n = port.Read(buffer.data(), static_cast<int>(buffer.size()));
        if (n <= 0)
            break;
        all.insert(all.end(), buffer.begin(), buffer.begin() + n);
    }
    return all;
}

} // namespace qvx::device::test
