#pragma once

#include <cstdint>
#include <string>

namespace qvx::device {

// One attached FTDI device as the device list reports it.
struct DeviceDescriptor {
    std::string serialNumber;
    std::string description; // for an analyzer its model name, e.g. "QVX-RS232"
    uint32_t deviceId = 0;
    uint32_t flags = 0;

    DeviceDescriptor() = default;
    DeviceDescriptor(std::string description_, std::string serialNumber_, uint32_t deviceId_ = 0, uint32_t flags_ = 0)
        : serialNumber(std::move(serialNumber_)), description(std::move(description_)), deviceId(deviceId_),
          flags(flags_)
    {
    }

    // A device written as it appears in the search log: "QVX-RS232 [S/N:QVX00001]".
    std::string LogText() const { return description + " [S/N:" + serialNumber + "]"; }
};

} // namespace qvx::device
