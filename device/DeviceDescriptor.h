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
    DeviceDescriptor(std::string description, std::string serialNumber, uint32_t deviceId = 0, uint32_t flags = 0)
        : serialNumber(std::move(serialNumber)), description(std::move(description)), deviceId(deviceId), flags(flags)
    {
    }

    // A device written as it appears in the search log: "QVX-RS232 [S/N:QVX00001]".
    std::string LogText() const { return description + " [S/N:" + serialNumber + "]"; }
};

} // namespace qvx::device
