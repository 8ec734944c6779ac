/*
 * Offers an FT_ style C interface on top of interchangeable backends, a simulator and libftdi.
 * FT_CreateDeviceInfoList asks the backends for their devices and stores a snapshot, which
 * FT_GetDeviceInfoList then copies out, so the first must be called before the second has anything
 * to give. FT_OpenEx wraps a backend's channel in a handle and registers it; the calls on an open
 * handle look it up there and forward to the channel. Handles and snapshot are shared by all
 * threads, each behind its own mutex.
 */
#include "device/ftdi/FtdiApi.h"

#include "device/ftdi/FtdiBackend.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <unordered_set>

using namespace qvx::device::ftdi;

namespace {

// What an FT_HANDLE points to. It owns the channel, which is destroyed with it in FT_Close.
struct OpenHandle {
    std::unique_ptr<Channel> channel;
};

// Live handles: a call with a closed or foreign handle gets FT_INVALID_HANDLE.
std::mutex& HandleMutex()
{
    static std::mutex m;
    return m;
}
std::unordered_set<OpenHandle*>& Handles()
{
    static std::unordered_set<OpenHandle*> set;
    return set;
}

std::mutex& ListMutex()
{
    static std::mutex m;
    return m;
}
// The device list as of the last FT_CreateDeviceInfoList, empty before that; use it with ListMutex
// held.
std::vector<DeviceEntry>& Snapshot()
{
    static std::vector<DeviceEntry> list;
    return list;
}

// The simulator comes first, so it wins when both backends know the same serial number. A backend
// that gives null is left out.
std::vector<Backend*> ActiveBackends()
{
    std::vector<Backend*> out;
    if (Backend* sim = SimulatorBackend())
        out.push_back(sim);
    if (Backend* real = LibFtdiBackend())
        out.push_back(real);
    return out;
}

// The pointer is looked up in the set before it is followed, so a stale handle is never
// dereferenced. The lock is released on return, so a long read on one handle does not hold up
// calls on others. The channel still belongs to the handle.
Channel* Lookup(FT_HANDLE handle)
{
    std::lock_guard<std::mutex> lock(HandleMutex());
    auto* h = static_cast<OpenHandle*>(handle);
    if (!h || !Handles().count(h))
        return nullptr;
    return h->channel.get();
}

// Cuts text that is too long and always ends it with a zero: a field of 16 bytes takes 15
// characters. The size must be at least 1, as size - 1 would wrap at 0.
void CopyText(char* dst, size_t size, const std::string& src)
{
    const size_t n = std::min(size - 1, src.size());
    std::memcpy(dst, src.data(), n);
    dst[n] = '\0';
}

} // namespace

FT_STATUS FT_CreateDeviceInfoList(uint32_t* count)
{
    if (!count)
        return FT_INVALID_PARAMETER;
    // Collected into a local list before the lock is taken, so a slow device search does not block
    // readers of the old snapshot.
    std::vector<DeviceEntry> list;
    for (Backend* b : ActiveBackends())
        b->List(list);
    std::lock_guard<std::mutex> lock(ListMutex());
    Snapshot() = std::move(list);
    *count = static_cast<uint32_t>(Snapshot().size());
    return FT_OK;
}

FT_STATUS FT_GetDeviceInfoList(FT_DEVICE_LIST_INFO_NODE* nodes, uint32_t* count)
{
    if (!nodes || !count)
        return FT_INVALID_PARAMETER;
    std::lock_guard<std::mutex> lock(ListMutex());
    const auto& list = Snapshot();
    // On entry count is the room in nodes, on return the number filled: with room for 2 and 3
    // devices known, 2 are copied and count stays 2.
    const uint32_t n = std::min<uint32_t>(*count, static_cast<uint32_t>(list.size()));
    for (uint32_t i = 0; i < n; ++i) {
        FT_DEVICE_LIST_INFO_NODE& node = nodes[i];
        std::memset(&node, 0, sizeof node);
        node.Flags = list[i].flags;
        node.ID = list[i].id;
        // The position in the snapshot counted from 1, not a place on the USB bus.
        node.LocId = i + 1;
        CopyText(node.SerialNumber, sizeof node.SerialNumber, list[i].serialNumber);
        CopyText(node.Description, sizeof node.Description, list[i].description);
    }
    *count = n;
    return FT_OK;
}

FT_STATUS FT_OpenEx(const void* arg, uint32_t flags, FT_HANDLE* handle)
{
    if (!handle || !arg)
        return FT_INVALID_PARAMETER;
    *handle = nullptr;
    if (flags != FT_OPEN_BY_SERIAL_NUMBER)
        return FT_INVALID_PARAMETER;
    const std::string serial(static_cast<const char*>(arg));
    FT_STATUS status = FT_DEVICE_NOT_FOUND;
    for (Backend* b : ActiveBackends()) {
        FT_STATUS s = FT_DEVICE_NOT_FOUND;
        std::unique_ptr<Channel> channel = b->Open(serial, s);
        if (channel) {
            auto* h = new OpenHandle{std::move(channel)};
            std::lock_guard<std::mutex> lock(HandleMutex());
            Handles().insert(h);
            *handle = h;
            return FT_OK;
        }
        // Keeps a telling error over "not found": if one backend has the device but cannot open it
        // and the other does not know it, the caller gets the first one's status.
        if (s != FT_DEVICE_NOT_FOUND)
            status = s;
    }
    return status;
}

FT_STATUS FT_Close(FT_HANDLE handle)
{
    OpenHandle* h = static_cast<OpenHandle*>(handle);
    {
        std::lock_guard<std::mutex> lock(HandleMutex());
        // Erasing under the lock decides who deletes: of two closes of one handle, the second
        // finds nothing and gets FT_INVALID_HANDLE.
        if (!h || !Handles().erase(h))
            return FT_INVALID_HANDLE;
    }
    delete h;
    return FT_OK;
}

// Declares a variable and ends in a return, so it must be the last statement of a function and can
// stand there just once.
#define QVX_FT_CALL(handle, call)                                                                                      \
    Channel* c = Lookup(handle);                                                                                       \
    if (!c)                                                                                                            \
        return FT_INVALID_HANDLE;                                                                                      \
    return c->call

FT_STATUS FT_Read(FT_HANDLE handle, void* buffer, uint32_t n, uint32_t* got)
{
    // A null buffer is accepted for a length of 0. The count is cleared before the handle is
    // checked, so it reads 0 on a bad handle too.
    if (!got || (!buffer && n))
        return FT_INVALID_PARAMETER;
    *got = 0;
    QVX_FT_CALL(handle, Read(buffer, n, *got));
}

FT_STATUS FT_Write(FT_HANDLE handle, const void* buffer, uint32_t n, uint32_t* written)
{
    if (!written || (!buffer && n))
        return FT_INVALID_PARAMETER;
    *written = 0;
    QVX_FT_CALL(handle, Write(buffer, n, *written));
}

FT_STATUS FT_GetQueueStatus(FT_HANDLE handle, uint32_t* received)
{
    if (!received)
        return FT_INVALID_PARAMETER;
    *received = 0;
    QVX_FT_CALL(handle, QueueStatus(*received));
}

FT_STATUS FT_WaitQueueStatus(FT_HANDLE handle, uint32_t timeoutMs, uint32_t* received)
{
    if (!received)
        return FT_INVALID_PARAMETER;
    *received = 0;
    QVX_FT_CALL(handle, WaitQueueStatus(timeoutMs, *received));
}

FT_STATUS FT_Purge(FT_HANDLE handle, uint32_t mask)
{
    QVX_FT_CALL(handle, Purge(mask));
}

FT_STATUS FT_SetUSBParameters(FT_HANDLE handle, uint32_t inSize, uint32_t outSize)
{
    QVX_FT_CALL(handle, SetUsbParameters(inSize, outSize));
}

FT_STATUS FT_SetLatencyTimer(FT_HANDLE handle, uint8_t ms)
{
    QVX_FT_CALL(handle, SetLatencyTimer(ms));
}

FT_STATUS FT_SetFlowControl(FT_HANDLE handle, uint16_t flow, uint8_t xon, uint8_t xoff)
{
    QVX_FT_CALL(handle, SetFlowControl(flow, xon, xoff));
}

FT_STATUS FT_SetBitMode(FT_HANDLE handle, uint8_t mask, uint8_t mode)
{
    QVX_FT_CALL(handle, SetBitMode(mask, mode));
}

FT_STATUS FT_SetTimeouts(FT_HANDLE handle, uint32_t readMs, uint32_t writeMs)
{
    QVX_FT_CALL(handle, SetTimeouts(readMs, writeMs));
}

FT_STATUS FT_CyclePort(FT_HANDLE handle)
{
    QVX_FT_CALL(handle, CyclePort());
}

// Gives false for a closed or unknown handle as well, so false alone does not prove a real device.
bool FT_IsSimulated(FT_HANDLE handle)
{
    Channel* c = Lookup(handle);
    return c && c->IsSimulated();
}
