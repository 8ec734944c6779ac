#pragma once

// Our own FTDI device layer: the calls FtdiPort makes, over two back ends chosen
// at run time (the simulated analyzer and real devices through libftdi1).

#include <cstdint>

using FT_HANDLE = void*;
using FT_STATUS = uint32_t;

enum : FT_STATUS {
    FT_OK = 0,
    FT_INVALID_HANDLE = 1,
    FT_DEVICE_NOT_FOUND = 2,
    FT_DEVICE_NOT_OPENED = 3,
    FT_IO_ERROR = 4,
    FT_INSUFFICIENT_RESOURCES = 5,
    FT_INVALID_PARAMETER = 6,
    FT_OTHER_ERROR = 18,
};

constexpr uint32_t FT_OPEN_BY_SERIAL_NUMBER = 1;
constexpr uint32_t FT_PURGE_RX = 1;
constexpr uint32_t FT_PURGE_TX = 2;
constexpr uint16_t FT_FLOW_NONE = 0x0000;
constexpr uint16_t FT_FLOW_RTS_CTS = 0x0100;

// One node of the device list.
struct FT_DEVICE_LIST_INFO_NODE {
    uint32_t Flags;
    uint32_t Type;
    uint32_t ID;
    uint32_t LocId;
    char SerialNumber[16];
    char Description[64];
    FT_HANDLE ftHandle;
};

// Takes a snapshot of the attached devices; *count receives their number.
FT_STATUS FT_CreateDeviceInfoList(uint32_t* count);
// Fills at most *count nodes (the caller's allocation) from the last snapshot and
// sets *count to the number written.
FT_STATUS FT_GetDeviceInfoList(FT_DEVICE_LIST_INFO_NODE* nodes, uint32_t* count);
FT_STATUS FT_OpenEx(const void* arg, uint32_t flags, FT_HANDLE* handle);
FT_STATUS FT_Close(FT_HANDLE handle);
FT_STATUS FT_Read(FT_HANDLE handle, void* buffer, uint32_t n, uint32_t* got);
FT_STATUS FT_Write(FT_HANDLE handle, const void* buffer, uint32_t n, uint32_t* written);
FT_STATUS FT_GetQueueStatus(FT_HANDLE handle, uint32_t* received);
FT_STATUS FT_Purge(FT_HANDLE handle, uint32_t mask);
FT_STATUS FT_SetUSBParameters(FT_HANDLE handle, uint32_t inSize, uint32_t outSize);
FT_STATUS FT_SetLatencyTimer(FT_HANDLE handle, uint8_t ms);
FT_STATUS FT_SetFlowControl(FT_HANDLE handle, uint16_t flow, uint8_t xon, uint8_t xoff);
FT_STATUS FT_SetBitMode(FT_HANDLE handle, uint8_t mask, uint8_t mode);
FT_STATUS FT_SetTimeouts(FT_HANDLE handle, uint32_t readMs, uint32_t writeMs);
FT_STATUS FT_CyclePort(FT_HANDLE handle);

// Not a D2XX call: whether the handle belongs to the simulated analyzer.
bool FT_IsSimulated(FT_HANDLE handle);
// Not a D2XX call: FT_GetQueueStatus once bytes wait, or after `timeoutMs`
// without any (D2XX waits for an event set by FT_SetEventNotification).
FT_STATUS FT_WaitQueueStatus(FT_HANDLE handle, uint32_t timeoutMs, uint32_t* received);
