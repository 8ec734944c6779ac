/*
 * Wraps the FTDI driver calls around one device handle and turns their status codes into bool or
 * byte-count results. Open stores the handle only after all its steps succeeded, the other device
 * calls test it first, and Close or the destructor releases it. For input, WaitForData waits until
 * bytes are queued and Read then fetches no more than the queue holds. FindDevice and ListDevices
 * need no open port; both build on ListNodes and FromNode.
 */
#include "device/FtdiPort.h"

#include "device/ftdi/FtdiApi.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

namespace qvx::device {

// Keeps the driver's handle type out of the header and closes a handle that is still open when the
// port is destroyed.
struct FtdiPort::Holder {
    FT_HANDLE handle = nullptr;
    ~Holder()
    {
        if (handle)
            FT_Close(handle);
    }
};

namespace {

bool ListNodes(std::vector<FT_DEVICE_LIST_INFO_NODE>& nodes)
{
    uint32_t count = 0;
    // An empty device list and a failed query give the same false result.
    if (FT_CreateDeviceInfoList(&count) != FT_OK || count == 0)
        return false;
    nodes.assign(count, FT_DEVICE_LIST_INFO_NODE{});
    if (FT_GetDeviceInfoList(nodes.data(), &count) != FT_OK)
        return false;
    // The second call writes count again, so the vector follows the number it reported.
    nodes.resize(count);
    return true;
}

DeviceDescriptor FromNode(const FT_DEVICE_LIST_INFO_NODE& node)
{
    // strnlen bounds the text by its array, so a name that fills the array without a terminating
    // zero is not read past its end.
    return DeviceDescriptor(std::string(node.Description, strnlen(node.Description, sizeof node.Description)),
                            std::string(node.SerialNumber, strnlen(node.SerialNumber, sizeof node.SerialNumber)),
                            node.ID, node.Flags);
}

} // namespace

FtdiPort::FtdiPort() : holder_(std::make_unique<Holder>()) {}

// Defaulted here rather than in the header, because unique_ptr needs the complete Holder to delete
// it.
FtdiPort::~FtdiPort() = default;

bool FtdiPort::Open(const std::string& serialNumber)
{
    // A second Open must fail, since storing a new handle over the old one would leave the old one
    // unclosed.
    if (holder_->handle)
        return false;
    FT_HANDLE handle = nullptr;
    if (FT_OpenEx(serialNumber.c_str(), FT_OPEN_BY_SERIAL_NUMBER, &handle) != FT_OK || !handle)
        return false;
    DeviceDescriptor found;
    // The descriptor is looked up while the handle is still local, so a failure here leaves both
    // members as they were.
    if (FT_SetUSBParameters(handle, 0xC000, 0) != FT_OK || !FindDevice(serialNumber, found)) {
        // Do not leave a device open and claimed behind a failed open.
        FT_Close(handle);
        return false;
    }
    holder_->handle = handle;
    descriptor_ = found;
    return true;
}

bool FtdiPort::Close()
{
    if (!holder_->handle)
        return false;
    // After a failed close the handle stays set: IsOpen still reports true and the destructor
    // tries again.
    if (FT_Close(holder_->handle) != FT_OK)
        return false;
    // Without this the Holder would close the same handle a second time. descriptor_ keeps the
    // last opened device.
    holder_->handle = nullptr;
    return true;
}

bool FtdiPort::IsOpen() const
{
    return holder_->handle != nullptr;
}

bool FtdiPort::IsSimulated() const
{
    return holder_->handle && FT_IsSimulated(holder_->handle);
}

bool FtdiPort::Purge()
{
    // Clears the receive side only.
    return holder_->handle && FT_Purge(holder_->handle, FT_PURGE_RX) == FT_OK;
}

int FtdiPort::Read(void* buffer, int n)
{
    if (!holder_->handle || n <= 0)
        return 0;
    uint32_t received = 0;
    // A failing queue status on an open port is an unplugged analyzer, not silence.
    if (FT_GetQueueStatus(holder_->handle, &received) != FT_OK)
        return -1;
    if (received == 0)
        return 0;
    uint32_t got = 0;
    // Asking for no more than is queued keeps FT_Read from waiting for missing bytes: n 4096 with
    // 100 queued reads 100.
    const uint32_t want = std::min<uint32_t>(static_cast<uint32_t>(n), received);
    if (FT_Read(holder_->handle, buffer, want, &got) != FT_OK)
        return -1;
    return static_cast<int>(got);
}

int FtdiPort::WaitForData(int timeoutMs)
{
    // A negative timeout would turn into a huge unsigned one: -1 would become 4294967295 ms.
    const int timeout = std::max(timeoutMs, 0);
    if (!holder_->handle) {
        // Sleeping keeps a caller that polls a closed port from spinning.
        std::this_thread::sleep_for(std::chrono::milliseconds(timeout));
        return 0;
    }
    uint32_t received = 0;
    if (FT_WaitQueueStatus(holder_->handle, static_cast<uint32_t>(timeout), &received) != FT_OK)
        return -1;
    // The cap keeps a large count from turning negative and being taken for the -1 error.
    return static_cast<int>(std::min<uint32_t>(received, INT32_MAX));
}

int FtdiPort::Write(const void* buffer, int n)
{
    if (!holder_->handle || n <= 0)
        return 0;
    uint32_t written = 0;
    if (FT_Write(holder_->handle, buffer, static_cast<uint32_t>(n), &written) != FT_OK)
        return 0;
    return static_cast<int>(written);
}

bool FtdiPort::SetBitMode(uint8_t mode)
{
    return holder_->handle && FT_SetBitMode(holder_->handle, 0xFF, mode) == FT_OK;
}

bool FtdiPort::SetFlowControl(bool rtsCts)
{
    return holder_->handle &&
        FT_SetFlowControl(holder_->handle, rtsCts ? FT_FLOW_RTS_CTS : FT_FLOW_NONE, 0, 0) == FT_OK;
}

bool FtdiPort::SetLatencyTimer(int milliseconds)
{
    // Checked before the narrowing cast below, where 256 would become 0.
    if (milliseconds < 2 || milliseconds > 255 || !holder_->handle)
        return false;
    return FT_SetLatencyTimer(holder_->handle, static_cast<uint8_t>(milliseconds)) == FT_OK;
}

bool FtdiPort::SetUsbParameters(int bytes)
{
    if (bytes < 64 || bytes > 65535 || !holder_->handle)
        return false;
    return FT_SetUSBParameters(holder_->handle, static_cast<uint32_t>(bytes), 0) == FT_OK;
}

bool FtdiPort::CyclePort()
{
    return holder_->handle && FT_CyclePort(holder_->handle) == FT_OK;
}

bool FtdiPort::SetTimeouts(int readMs, int writeMs)
{
    // 0 is accepted; negative values are refused before the cast could make them huge.
    return holder_->handle && readMs >= 0 && writeMs >= 0 &&
        FT_SetTimeouts(holder_->handle, static_cast<uint32_t>(readMs), static_cast<uint32_t>(writeMs)) == FT_OK;
}

int FtdiPort::ReadString(std::string& text, int n)
{
    // Cleared first, so text is empty whenever the result is 0 or -1. Zero bytes in the data are
    // kept, as the copy goes by length.
    text.clear();
    if (n <= 0)
        return 0;
    std::string buffer(static_cast<size_t>(n), '\0');
    const int got = Read(buffer.data(), n);
    if (got > 0)
        text.assign(buffer.data(), static_cast<size_t>(got));
    return got;
}

int FtdiPort::WriteString(const std::string& text)
{
    // Sends size() bytes, without a terminating zero.
    return Write(text.data(), static_cast<int>(text.size()));
}

bool FtdiPort::FindDevice(const std::string& serialNumber, DeviceDescriptor& out)
{
    std::vector<FT_DEVICE_LIST_INFO_NODE> nodes;
    if (!ListNodes(nodes))
        return false;
    for (const auto& node : nodes) {
        DeviceDescriptor d = FromNode(node);
        // The first match wins; without one, out stays untouched.
        if (d.serialNumber == serialNumber) {
            out = d;
            return true;
        }
    }
    return false;
}

int FtdiPort::ListDevices(std::vector<DeviceDescriptor>& list, DeviceFilter filter)
{
    std::vector<FT_DEVICE_LIST_INFO_NODE> nodes;
    if (ListNodes(nodes)) {
        for (const auto& node : nodes) {
            DeviceDescriptor d = FromNode(node);
            if (!filter || filter(d.description))
                list.push_back(d);
        }
    }
    // Counts entries the caller already had: 2 before and 3 accepted give 5. A failed listing adds
    // nothing and is not reported separately.
    return static_cast<int>(list.size());
}

} // namespace qvx::device
