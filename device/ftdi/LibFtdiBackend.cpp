#include "device/ftdi/FtdiBackend.h"

#ifdef QVX_HAVE_LIBFTDI

#include "device/ftdi/TransferRing.h"

#include <ftdi.h>
#include <libusb.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <iostream>
#include <map>
#include <mutex>
#include <thread>

namespace qvx::device::ftdi {

namespace {

// Devices this process holds open, by USB bus and address: libftdi cannot read
// the strings of a device that is claimed, yet an open device stays listed.
std::mutex& OpenMutex()
{
    static std::mutex m;
    return m;
}
std::map<int, DeviceEntry>& OpenDevices()
{
    static std::map<int, DeviceEntry> devices;
    return devices;
}
int UsbKey(libusb_device* dev)
{
    return libusb_get_bus_number(dev) << 8 | libusb_get_device_address(dev);
}

// The bulk-in stream: transfers in flight and the buffer they fill.
constexpr size_t kTransfers = 8;
constexpr size_t kTransferBytes = 16384;
constexpr size_t kReceiveBuffer = 8u << 20;
constexpr auto kCancelWait = std::chrono::seconds(5);

TransferStatus FromLibusb(libusb_transfer_status status)
{
    switch (status) {
        case LIBUSB_TRANSFER_COMPLETED: return TransferStatus::Completed;
        case LIBUSB_TRANSFER_TIMED_OUT: return TransferStatus::TimedOut;
        case LIBUSB_TRANSFER_CANCELLED: return TransferStatus::Cancelled;
        case LIBUSB_TRANSFER_STALL: return TransferStatus::Stall;
        case LIBUSB_TRANSFER_NO_DEVICE: return TransferStatus::NoDevice;
        case LIBUSB_TRANSFER_OVERFLOW: return TransferStatus::Overflow;
        default: return TransferStatus::Error;
    }
}

// libusb's asynchronous bulk-in transfers on the device's read endpoint, one
// per slot of the ring, without a timeout: the chip's latency timer ends a
// transfer that waits for data with a packet of status bytes only.
class LibusbTransfers : public TransferSource {
public:
    LibusbTransfers(libusb_device_handle* handle, unsigned char endpoint, size_t count)
        : handle_(handle), endpoint_(endpoint)
    {
        for (size_t i = 0; i < count; ++i) {
            auto slot = std::make_unique<Slot>();
            slot->owner = this;
            slot->index = i;
            slot->transfer = libusb_alloc_transfer(0);
            slots_.push_back(std::move(slot));
        }
    }
    ~LibusbTransfers() override
    {
        for (auto& slot : slots_) {
            if (abandoned_) {
                // libusb may still write into the buffer: leave it to it.
                (void)slot.release();
                continue;
            }
            if (slot->transfer)
                libusb_free_transfer(slot->transfer);
        }
    }

    void Attach(TransferRing* ring) { ring_ = ring; }
    // Some transfer never reported back: keep every buffer alive for good.
    void Abandon() { abandoned_ = true; }

    bool Submit(size_t index, size_t bytes) override
    {
        Slot& slot = *slots_.at(index);
        if (!slot.transfer || !ring_)
            return false;
        if (slot.buffer.size() < bytes)
            slot.buffer.resize(bytes);
        libusb_fill_bulk_transfer(slot.transfer, handle_, endpoint_, slot.buffer.data(), static_cast<int>(bytes),
                                  &LibusbTransfers::Completed, &slot, 0);
        return libusb_submit_transfer(slot.transfer) == 0;
    }
    void Cancel(size_t index) override
    {
        Slot& slot = *slots_.at(index);
        if (slot.transfer)
            libusb_cancel_transfer(slot.transfer);
    }

private:
    struct Slot {
        LibusbTransfers* owner = nullptr;
        size_t index = 0;
        libusb_transfer* transfer = nullptr;
        std::vector<uint8_t> buffer;
    };

    static void LIBUSB_CALL Completed(libusb_transfer* transfer)
    {
        auto* slot = static_cast<Slot*>(transfer->user_data);
        const size_t length = transfer->actual_length > 0 ? static_cast<size_t>(transfer->actual_length) : 0;
        slot->owner->ring_->OnComplete(slot->index, FromLibusb(transfer->status), transfer->buffer, length);
    }

    libusb_device_handle* handle_;
    unsigned char endpoint_;
    TransferRing* ring_ = nullptr;
    bool abandoned_ = false;
    std::vector<std::unique_ptr<Slot>> slots_;
};

// One open device. The bulk-in endpoint streams into the ring from the moment
// the device opens, and a thread of the channel handles the USB events of the
// device's libusb context. Reads take from the ring and never wait (a reader
// may wait for the ring's next bytes, WaitQueueStatus); writes and
// the settings share one lock of their own, so a write never waits behind the
// reader.
class LibFtdiChannel : public Channel {
public:
    LibFtdiChannel(ftdi_context* ctx, int key)
        : ctx_(ctx), key_(key), transfers_(ctx->usb_dev, static_cast<unsigned char>(ctx->out_ep), kTransfers),
          ring_(transfers_,
                TransferRing::Layout{kTransfers, kTransferBytes, ctx->max_packet_size ? ctx->max_packet_size : 64,
                                     kReceiveBuffer})
    {
        transfers_.Attach(&ring_);
        events_ = std::thread([this] { HandleEvents(); });
    }
    ~LibFtdiChannel() override
    {
        // Every transfer must have reported back before its device is closed.
        const bool settled = ring_.Stop(kCancelWait);
        quit_.store(true);
        libusb_interrupt_event_handler(ctx_->usb_ctx);
        events_.join();
        if (settled) {
            ftdi_usb_close(ctx_);
            ftdi_free(ctx_);
        } else {
            std::cerr << "USB device: transfers did not end at close; the device stays claimed\n";
            transfers_.Abandon();
        }
        std::lock_guard<std::mutex> open(OpenMutex());
        OpenDevices().erase(key_);
    }

    bool Start() { return ring_.Start(); }

    FT_STATUS QueueStatus(uint32_t& received) override { return ring_.QueueStatus(received); }
    FT_STATUS WaitQueueStatus(uint32_t timeoutMs, uint32_t& received) override
    {
        return ring_.WaitQueueStatus(std::chrono::milliseconds(timeoutMs), received);
    }
    FT_STATUS Read(void* out, uint32_t n, uint32_t& got) override { return ring_.Read(out, n, got); }
    FT_STATUS Write(const void* data, uint32_t n, uint32_t& written) override
    {
        std::lock_guard<std::mutex> lock(control_);
        const int r = ftdi_write_data(ctx_, static_cast<const unsigned char*>(data), static_cast<int>(n));
        if (r < 0)
            return FT_IO_ERROR;
        written = static_cast<uint32_t>(r);
        return FT_OK;
    }
    FT_STATUS Purge(uint32_t mask) override
    {
        std::lock_guard<std::mutex> lock(control_);
        if (mask & FT_PURGE_RX) {
            ring_.Purge();
            if (ftdi_tciflush(ctx_) < 0)
                return FT_IO_ERROR;
        }
        if ((mask & FT_PURGE_TX) && ftdi_tcoflush(ctx_) < 0)
            return FT_IO_ERROR;
        return FT_OK;
    }
    FT_STATUS SetUsbParameters(uint32_t inSize, uint32_t) override
    {
        ring_.SetTransferBytes(inSize);
        return FT_OK;
    }
    FT_STATUS SetLatencyTimer(uint8_t ms) override
    {
        std::lock_guard<std::mutex> lock(control_);
        return ftdi_set_latency_timer(ctx_, ms) < 0 ? FT_IO_ERROR : FT_OK;
    }
    FT_STATUS SetFlowControl(uint16_t flow, uint8_t, uint8_t) override
    {
        std::lock_guard<std::mutex> lock(control_);
        return ftdi_setflowctrl(ctx_, flow == FT_FLOW_RTS_CTS ? SIO_RTS_CTS_HS : SIO_DISABLE_FLOW_CTRL) < 0
            ? FT_IO_ERROR
            : FT_OK;
    }
    FT_STATUS SetBitMode(uint8_t mask, uint8_t mode) override
    {
        std::lock_guard<std::mutex> lock(control_);
        return ftdi_set_bitmode(ctx_, mask, mode) < 0 ? FT_IO_ERROR : FT_OK;
    }
    // Reads never wait, so only the write timeout applies.
    FT_STATUS SetTimeouts(uint32_t, uint32_t writeMs) override
    {
        std::lock_guard<std::mutex> lock(control_);
        ctx_->usb_write_timeout = static_cast<int>(writeMs);
        return FT_OK;
    }
    FT_STATUS CyclePort() override
    {
        std::lock_guard<std::mutex> lock(control_);
        return ftdi_usb_reset(ctx_) < 0 ? FT_IO_ERROR : FT_OK;
    }
    bool IsSimulated() const override { return false; }

private:
    void HandleEvents()
    {
        while (!quit_.load()) {
            timeval tv{1, 0};
            const int r = libusb_handle_events_timeout_completed(ctx_->usb_ctx, &tv, nullptr);
            if (r < 0 && r != LIBUSB_ERROR_INTERRUPTED && r != LIBUSB_ERROR_TIMEOUT)
                std::this_thread::sleep_for(std::chrono::milliseconds(10)); // a broken context: do not spin
        }
    }

    ftdi_context* ctx_;
    int key_;
    LibusbTransfers transfers_;
    TransferRing ring_;
    std::mutex control_;
    std::atomic<bool> quit_{false};
    std::thread events_;
};

// Calls visit for each FTDI device on the bus of ctx until it returns true.
template <typename Visit>
void Scan(ftdi_context* ctx, Visit visit)
{
    ftdi_device_list* list = nullptr;
    if (ftdi_usb_find_all(ctx, &list, 0, 0) > 0) {
        for (ftdi_device_list* node = list; node; node = node->next) {
            DeviceEntry entry;
            char description[64] = {}, serial[16] = {};
            const int key = UsbKey(node->dev);
            {
                std::lock_guard<std::mutex> lock(OpenMutex());
                auto it = OpenDevices().find(key);
                if (it != OpenDevices().end())
                    entry = it->second;
            }
            if (entry.serialNumber.empty()) {
                if (ftdi_usb_get_strings(ctx, node->dev, nullptr, 0, description, sizeof description, serial,
                                         sizeof serial) < 0)
                    continue;
                entry.description = description;
                entry.serialNumber = serial;
            }
            libusb_device_descriptor d{};
            if (libusb_get_device_descriptor(node->dev, &d) == 0)
                entry.id = static_cast<uint32_t>(d.idVendor) << 16 | d.idProduct;
            if (visit(node->dev, entry))
                break;
        }
    }
    if (list)
        ftdi_list_free(&list);
}

class LibFtdiBackendImpl : public Backend {
public:
    void List(std::vector<DeviceEntry>& out) override
    {
        ftdi_context* ctx = ftdi_new();
        if (!ctx)
            return;
        Scan(ctx, [&](libusb_device*, const DeviceEntry& entry) {
            out.push_back(entry);
            return false;
        });
        ftdi_free(ctx);
    }

    // The device is opened on the context that listed it: its handle, and so
    // its transfers and their events, belong to that libusb context, which
    // the channel then owns.
    std::unique_ptr<Channel> Open(const std::string& serialNumber, FT_STATUS& status) override
    {
        status = FT_DEVICE_NOT_FOUND;
        ftdi_context* ctx = ftdi_new();
        if (!ctx)
            return nullptr;
        std::unique_ptr<LibFtdiChannel> channel;
        Scan(ctx, [&](libusb_device* dev, const DeviceEntry& entry) {
            if (entry.serialNumber != serialNumber || (entry.flags & 1))
                return false;
            if (ftdi_usb_open_dev(ctx, dev) < 0) {
                status = FT_DEVICE_NOT_OPENED;
                return false;
            }
            const int key = UsbKey(dev);
            {
                std::lock_guard<std::mutex> lock(OpenMutex());
                DeviceEntry held = entry;
                held.flags |= 1;
                OpenDevices()[key] = held;
            }
            channel = std::make_unique<LibFtdiChannel>(ctx, key);
            return true;
        });
        if (!channel) {
            ftdi_free(ctx);
            return nullptr;
        }
        if (!channel->Start()) {
            status = FT_IO_ERROR;
            return nullptr; // the channel closes the device
        }
        return channel;
    }
};

} // namespace

Backend* LibFtdiBackend()
{
    static LibFtdiBackendImpl backend;
    return &backend;
}

} // namespace qvx::device::ftdi

#else

namespace qvx::device::ftdi {

Backend* LibFtdiBackend()
{
    return nullptr;
}

} // namespace qvx::device::ftdi

#endif
