#pragma once

#include "device/DeviceDescriptor.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qvx::device {

// Owns one FTDI device handle. Every call is safe on a port that is not open:
// setters return false and a read returns 0.
class FtdiPort {
public:
    using DeviceFilter = bool (*)(const std::string& description);

    FtdiPort();
    ~FtdiPort();
    FtdiPort(const FtdiPort&) = delete;
    FtdiPort& operator=(const FtdiPort&) = delete;

    // Opens by serial number; a failure after the device was opened closes it again.
    bool Open(const std::string& serialNumber);
    bool Close();
    bool IsOpen() const;
    // True when the open device is the simulated analyzer (never for a closed port).
    bool IsSimulated() const;
    bool Purge();

    // Bytes waiting, up to n; 0 when nothing waits or the port is not open; -1 on an
    // error of an open port (also a failing queue status: an unplugged analyzer).
    int Read(void* buffer, int n);
    // The bytes waiting once some wait, at the latest after `timeoutMs` (0
    // then); -1 on an error of an open port. A port that is not open waits the
    // whole time and returns 0.
    int WaitForData(int timeoutMs);
    // Bytes written; 0 on failure or when the port is not open.
    int Write(const void* buffer, int n);

    bool SetBitMode(uint8_t mode);
    bool SetFlowControl(bool rtsCts);
    bool SetLatencyTimer(int milliseconds);
    bool SetUsbParameters(int bytes);
    bool CyclePort();
    bool SetTimeouts(int readMs, int writeMs);
    int ReadString(std::string& text, int n);
    int WriteString(const std::string& text);

    const DeviceDescriptor& Descriptor() const { return descriptor_; }

    static bool FindDevice(const std::string& serialNumber, DeviceDescriptor& out);
    // Appends (does not clear) one descriptor per device the filter accepts
    // (all when null); returns the vector's size.
    static int ListDevices(std::vector<DeviceDescriptor>& list, DeviceFilter filter);

private:
    struct Holder;
    DeviceDescriptor descriptor_;
    std::unique_ptr<Holder> holder_;
};

} // namespace qvx::device
