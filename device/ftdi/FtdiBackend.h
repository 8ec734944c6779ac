#pragma once

#include "device/ftdi/FtdiApi.h"

#include <memory>
#include <string>
#include <vector>

namespace qvx::device::ftdi {

struct DeviceEntry {
    std::string serialNumber;
    std::string description;
    uint32_t id = 0;
    uint32_t flags = 0; // bit 0: open
};

// One open device of a back end. Calls may come from two threads (reader and
// writer); each back end serialises what needs it.
class Channel {
public:
    virtual ~Channel() = default;
    virtual FT_STATUS QueueStatus(uint32_t& received) = 0;
    // QueueStatus as soon as bytes wait, at the latest after `timeoutMs`
    // (with none waiting then): a reader sleeps until the device has sent
    // something instead of asking again and again.
    virtual FT_STATUS WaitQueueStatus(uint32_t timeoutMs, uint32_t& received) = 0;
    virtual FT_STATUS Read(void* buffer, uint32_t n, uint32_t& got) = 0;
    virtual FT_STATUS Write(const void* buffer, uint32_t n, uint32_t& written) = 0;
    virtual FT_STATUS Purge(uint32_t mask) = 0;
    virtual FT_STATUS SetUsbParameters(uint32_t inSize, uint32_t outSize) = 0;
    virtual FT_STATUS SetLatencyTimer(uint8_t ms) = 0;
    virtual FT_STATUS SetFlowControl(uint16_t flow, uint8_t xon, uint8_t xoff) = 0;
    virtual FT_STATUS SetBitMode(uint8_t mask, uint8_t mode) = 0;
    virtual FT_STATUS SetTimeouts(uint32_t readMs, uint32_t writeMs) = 0;
    virtual FT_STATUS CyclePort() = 0;
    virtual bool IsSimulated() const = 0;
};

class Backend {
public:
    virtual ~Backend() = default;
    virtual void List(std::vector<DeviceEntry>& out) = 0;
    // Opens the first free device with that serial number.
    virtual std::unique_ptr<Channel> Open(const std::string& serialNumber, FT_STATUS& status) = 0;
};

// The simulated analyzer's back end when QVX_SIMULATOR (or a test) set one up.
Backend* SimulatorBackend();
// Real devices through libftdi1; null when built without it.
Backend* LibFtdiBackend();

} // namespace qvx::device::ftdi
