#include "device/ftdi/FtdiBackend.h"

#ifdef QVX_HAVE_LIBFTDI

#include <ftdi.h>
#include <libusb.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>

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

constexpr size_t kChunk = 65536;

// One open device. libftdi has no queue-status call: the channel keeps its own
// receive buffer, filled by short reads, so that Read never waits. Reads and
// writes from two threads are serialised here.
class LibFtdiChannel : public Channel {
public:
    LibFtdiChannel(ftdi_context* ctx, int key) : ctx_(ctx), key_(key) { buffer_.reserve(kChunk); }
    ~LibFtdiChannel() override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ftdi_usb_close(ctx_);
        ftdi_free(ctx_);
        std::lock_guard<std::mutex> open(OpenMutex());
        OpenDevices().erase(key_);
    }

    FT_STATUS QueueStatus(uint32_t& received) override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!Fill())
            return FT_IO_ERROR;
        received = static_cast<uint32_t>(buffer_.size() - head_);
        return FT_OK;
    }
    FT_STATUS Read(void* out, uint32_t n, uint32_t& got) override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (buffer_.size() == head_ && !Fill())
            return FT_IO_ERROR;
        got = static_cast<uint32_t>(std::min<size_t>(n, buffer_.size() - head_));
        std::memcpy(out, buffer_.data() + head_, got);
        head_ += got;
        if (head_ == buffer_.size()) {
            buffer_.clear();
            head_ = 0;
        }
        return FT_OK;
    }
    FT_STATUS Write(const void* data, uint32_t n, uint32_t& written) override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const int r = ftdi_write_data(ctx_, static_cast<const unsigned char*>(data), static_cast<int>(n));
        if (r < 0)
            return FT_IO_ERROR;
        written = static_cast<uint32_t>(r);
        return FT_OK;
    }
    FT_STATUS Purge(uint32_t mask) override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (mask & FT_PURGE_RX) {
            buffer_.clear();
            head_ = 0;
            if (ftdi_tciflush(ctx_) < 0)
                return FT_IO_ERROR;
        }
        if ((mask & FT_PURGE_TX) && ftdi_tcoflush(ctx_) < 0)
            return FT_IO_ERROR;
        return FT_OK;
    }
    FT_STATUS SetUsbParameters(uint32_t inSize, uint32_t) override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return ftdi_read_data_set_chunksize(ctx_, inSize) < 0 ? FT_IO_ERROR : FT_OK;
    }
    FT_STATUS SetLatencyTimer(uint8_t ms) override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return ftdi_set_latency_timer(ctx_, ms) < 0 ? FT_IO_ERROR : FT_OK;
    }
    FT_STATUS SetFlowControl(uint16_t flow, uint8_t, uint8_t) override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return ftdi_setflowctrl(ctx_, flow == FT_FLOW_RTS_CTS ? SIO_RTS_CTS_HS : SIO_DISABLE_FLOW_CTRL) < 0
            ? FT_IO_ERROR
            : FT_OK;
    }
    FT_STATUS SetBitMode(uint8_t mask, uint8_t mode) override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return ftdi_set_bitmode(ctx_, mask, mode) < 0 ? FT_IO_ERROR : FT_OK;
    }
    FT_STATUS SetTimeouts(uint32_t readMs, uint32_t writeMs) override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ctx_->usb_write_timeout = static_cast<int>(writeMs);
        readTimeoutMs_ = static_cast<int>(readMs);
        return FT_OK;
    }
    FT_STATUS CyclePort() override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return ftdi_usb_reset(ctx_) < 0 ? FT_IO_ERROR : FT_OK;
    }
    bool IsSimulated() const override { return false; }

private:
    // One short read into our buffer; false on a USB error (unplugged).
    bool Fill()
    {
        if (buffer_.size() - head_ >= kChunk)
            return true;
        unsigned char chunk[4096];
        ctx_->usb_read_timeout = 1; // the caller must not wait for data
        const int r = ftdi_read_data(ctx_, chunk, sizeof chunk);
        ctx_->usb_read_timeout = readTimeoutMs_;
        if (r < 0)
            return false;
        buffer_.insert(buffer_.end(), chunk, chunk + r);
        return true;
    }

    std::mutex mutex_;
    ftdi_context* ctx_;
    int key_;
    int readTimeoutMs_ = 5000;
    std::vector<unsigned char> buffer_;
    size_t head_ = 0;
};

class LibFtdiBackendImpl : public Backend {
public:
    void List(std::vector<DeviceEntry>& out) override
    {
        Scan([&](libusb_device* dev, const DeviceEntry& entry) {
            out.push_back(entry);
            (void)dev;
            return false;
        });
    }

    std::unique_ptr<Channel> Open(const std::string& serialNumber, FT_STATUS& status) override
    {
        status = FT_DEVICE_NOT_FOUND;
        std::unique_ptr<Channel> channel;
        Scan([&](libusb_device* dev, const DeviceEntry& entry) {
            if (entry.serialNumber != serialNumber || (entry.flags & 1))
                return false;
            ftdi_context* ctx = ftdi_new();
            if (!ctx)
                return false;
            if (ftdi_usb_open_dev(ctx, dev) < 0) {
                ftdi_free(ctx);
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
        return channel;
    }

private:
    // Calls visit for each FTDI device on the bus until it returns true.
    template <typename Visit>
    void Scan(Visit visit)
    {
        ftdi_context* ctx = ftdi_new();
        if (!ctx)
            return;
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
        ftdi_free(ctx);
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
