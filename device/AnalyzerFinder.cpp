/*
 * Searches the USB bus for FTDI devices, keeps one as the selection and works on it: probing its
 * firmware, setting the chip's bit mode, sending a firmware image and creating the matching model
 * object. Search, SelectDevice or SetSelectedDevice must set the selection first, since the other
 * operations open the port by its serial number and choose model and image by its description. The
 * download is a state machine that the caller drives by repeating DownloadFirmwareStep while it
 * returns 0. Its position, port and stall clock stay in members between steps.
 */
#include "device/AnalyzerFinder.h"

#include "device/AnalyzerModels.h"
#include "device/FirmwareImages.h"
#include "device/FtdiPort.h"
#include "device/Timer.h"

#include <algorithm>

namespace qvx::device {

namespace {

// Upper limit for one write, so that each download step is short and the caller can show progress
// in between.
constexpr size_t kBlockSize = 4096;
// Header offsets that FirmwareVersion reads.
constexpr size_t kMinHeaderSize = 122;

bool AllFF(const uint8_t* p, size_t n)
{
    // An empty range counts as all FF, so callers check the image size first.
    return std::all_of(p, p + n, [](uint8_t b) { return b == 0xFF; });
}

} // namespace

bool IsAnalyzerDescription(const std::string& d)
{
    // The whole description must equal a name in the model table.
    return FindAnalyzerModel(d) != nullptr;
}

bool AcceptAnyDevice(const std::string&)
{
    return true;
}

std::string DownloadFailureText(DownloadFailure why)
{
    switch (why) {
        case DownloadFailure::None: return {};
        case DownloadFailure::PlaceholderRefused:
            return "The analyzer needs its firmware, and this build has no firmware image of the maker";
        case DownloadFailure::CannotOpen: return "Firmware transfer fails: the analyzer cannot be opened";
        case DownloadFailure::Stalled: return "Firmware transfer fails: the analyzer takes no more data";
        case DownloadFailure::NoConfigurationData:
            return "Firmware transfer fails: the firmware image holds no configuration data";
        case DownloadFailure::NotAnAnalyzer:
            return "Firmware transfer fails: the chosen FTDI device is no QVX analyzer";
    }
    return {};
}

AnalyzerFinder::AnalyzerFinder(const uint8_t* firmware, size_t firmwareSize, int transferDelayMs, bool highSpeed)
    : transferDelayMs_(transferDelayMs), highSpeed_(highSpeed), startClock_(std::chrono::steady_clock::now())
{
    // The image is copied, so the caller's buffer may go afterwards, and the pointers refer to the
    // copy. Without an image they stay null, which later means that a built-in one is chosen by
    // the selected description.
    if (firmware && firmwareSize) {
        givenImage_.assign(firmware, firmware + firmwareSize);
        firmwareData_ = firmwareStart_ = givenImage_.data();
        firmwareSize_ = givenImage_.size();
    }
}

AnalyzerFinder::~AnalyzerFinder() = default;

long long AnalyzerFinder::ElapsedMs() const
{
    // The steady clock keeps log times rising even when the system time is changed.
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - startClock_)
        .count();
}

void AnalyzerFinder::Log(const std::string& text)
{
    if (!logging_)
        return;
    // The line break comes first, so a log that is not empty begins with one.
    log_ += '\n';
    log_ += std::to_string(ElapsedMs());
    log_ += "ms\t";
    log_ += text;
}

int AnalyzerFinder::Search(const std::string& serialNumber, int)
{
    devices_.clear();
    if (!serialNumber.empty()) {
        Log("Search for VORNIKA analyzer with S/N " + serialNumber);
        DeviceDescriptor found;
        // A serial number is not checked against the model names, so this may find a device that
        // is no analyzer; DownloadFirmwareStep tests for that.
        if (FtdiPort::FindDevice(serialNumber, found))
            devices_.push_back(found);
    } else {
        Log("Search for any FTDI device");
        // This first listing of all FTDI devices serves the log; the list is cleared again before
        // the analyzers are collected.
        FtdiPort::ListDevices(devices_, AcceptAnyDevice);
        for (const auto& d : devices_)
            Log(std::string("Found: ").append(d.LogText()));
        Log("Search for any VORNIKA analyzer");
        devices_.clear();
        FtdiPort::ListDevices(devices_, IsAnalyzerDescription);
        for (const auto& d : devices_)
            Log(std::string("Found: ").append(d.LogText()));
    }
    // With none or several found, the earlier selection stays, so the caller must look at the
    // count.
    if (devices_.size() == 1) {
        Log(std::string("Found single analyzer: ").append(devices_[0].LogText()));
        selected_ = devices_[0];
    }
    return static_cast<int>(devices_.size());
}

bool AnalyzerFinder::SelectDevice(size_t index)
{
    // A bad index leaves the selection as it was.
    if (index >= devices_.size())
        return false;
    selected_ = devices_[index];
    return true;
}

std::unique_ptr<Analyzer> AnalyzerFinder::CreateAnalyzer(FtdiPort* port)
{
    Log(std::string("Accessing ").append(selected_.LogText()));
    // The result is an object even on failure, so callers need no null test. It keeps the port
    // pointer, and the port must live longer than it.
    if (!port || !port->Open(selected_.serialNumber))
        return std::make_unique<QvxNull>(port, selected_);
    if (const AnalyzerModel* model = FindAnalyzerModel(selected_.description)) {
        Log("Use " + AnalyzerModelName(model->code)); // "QVX-B" is a QVX-RS232
        return model->create(port, selected_);
    }
    Log("!This looks like an invalid product name!");
    return std::make_unique<QvxNull>(port, selected_);
}

const uint8_t* AnalyzerFinder::ImageForSelection(size_t& size) const
{
    // The image that this model's download sends.
    const FirmwareImage image = BuiltInFirmwareFor(selected_.description);
    size = image.size;
    return image.data;
}

std::string AnalyzerFinder::FirmwareVersion() const
{
    const uint8_t* image = firmwareStart_;
    size_t size = 0;
    if (image) {
        size = givenImage_.empty() ? 0 : givenImage_.size();
        if (givenImage_.empty()) // a built-in image chosen by the download
            ImageForSelection(size);
    } else {
        image = ImageForSelection(size);
    }
    // The furthest byte read below is 106 + 15 = 121, hence the minimum of 122.
    if (size < kMinHeaderSize)
        return {};
    // The FF run shows which of two header layouts, one byte apart, the image has. The longer test
    // must come first: a 16-byte run from 105 ends at 120, fails here at byte 121 and is caught by
    // the second test.
    if (AllFF(image + 106, 16))
        return std::string(reinterpret_cast<const char*>(image + 78), 10);
    if (AllFF(image + 105, 4))
        return std::string(reinterpret_cast<const char*>(image + 77), 10);
    return {};
}

bool AnalyzerFinder::UsesPlaceholderImage() const
{
    if (!givenImage_.empty())
        return IsPlaceholderImage(givenImage_.data(), givenImage_.size());
    // Once a download has begun, the answer describes the image it took, even if the selection has
    // changed since.
    if (downloadBegun_)
        return placeholderImage_;
    size_t size = 0;
    const uint8_t* image = ImageForSelection(size);
    return IsPlaceholderImage(image, size);
}

bool AnalyzerFinder::CheckFirmwareState()
{
    FtdiPort port;
    if (!port.Open(selected_.serialNumber))
        return false;
    Log(std::string("Open ").append(selected_.LogText()));
    zrb::SleepMs(200);
    Log("Check firmware state");
    uint8_t buffer[1024];
    // Drains old input that would otherwise be taken for the answer. The limit of 1024 reads ends
    // the loop even when the device keeps sending.
    for (int i = 0; i < 1024 && port.Read(buffer, sizeof buffer) > 0; ++i) {
    }
    if (port.Write("AAN", 3) != 3)
        return false;
    zrb::SleepMs(200);
    const int got = port.Read(buffer, 2);
    if (got == 2) {
        // Bits 9 and 10 are ignored, so a first byte of D1, D3, D5 or D7 followed by 2A passes.
        // False also covers a failed open or write and a wrong answer.
        if (((buffer[0] << 8 | buffer[1]) & 0xF9FF) == 0xD12A) {
            Log("Firmware loaded");
            return true;
        }
        return false;
    }
    Log("Firmware not loaded");
    return false;
}

bool AnalyzerFinder::SetHighSpeedMode()
{
    FtdiPort port;
    if (!port.Open(selected_.serialNumber))
        return false;
    // Mode 0x00 is written too, rather than leaving the chip in whatever mode it has.
    const bool ok = port.SetBitMode(highSpeed_ ? 0x40 : 0x00);
    port.Close();
    return ok;
}

int AnalyzerFinder::Fail(DownloadFailure why)
{
    // Dropping the port makes the next step open it anew. The image position stays, so a further
    // step carries on there; RestartDownload goes back to the first byte.
    downloadPort_.reset();
    failure_ = why;
    return -1;
}

void AnalyzerFinder::RestartDownload()
{
    downloadPort_.reset();
    downloadBegun_ = false;
    downloadDone_ = false;
    failure_ = DownloadFailure::None;
    if (!givenImage_.empty()) {
        // The first step moved the data pointer behind the header and reduced the size, so both
        // are set again from the copy. For a built-in image null makes the next step choose by the
        // current selection.
        firmwareData_ = firmwareStart_ = givenImage_.data();
        firmwareSize_ = givenImage_.size();
    } else {
        firmwareData_ = firmwareStart_ = nullptr;
        firmwareSize_ = 0;
    }
}

int AnalyzerFinder::DownloadFirmwareStep(int& percent)
{
    failure_ = DownloadFailure::None;
    // Only an analyzer gets an image: another FTDI device (a serial adapter
    // named by its serial number) must never see one.
    if (!IsAnalyzerDescription(selected_.description)) {
        Log(std::string("No firmware for ").append(selected_.LogText()).append(": not an analyzer"));
        return Fail(DownloadFailure::NotAnAnalyzer);
    }
    if (downloadDone_) {
        // A second download in one process finds nothing left to send.
        percent = 100;
        return 1;
    }
    if (!downloadBegun_) {
        downloadBegun_ = true;
        cursor_ = firmwareData_;
        remaining_ = firmwareSize_;
        if (!cursor_) {
            size_t size = 0;
            cursor_ = ImageForSelection(size);
            remaining_ = size;
            Log(IsPlusDescription(selected_.description) ? "Use QVX-PLUS firmware" : "Use QVX firmware");
        }
        placeholderImage_ = IsPlaceholderImage(cursor_, remaining_);
        if (remaining_ && *cursor_ != 0xFF)
            firmwareStart_ = cursor_;
        // Skips the header up to the first FF byte. A 5000-byte image with that byte at offset 106
        // leaves 4894 bytes to send, and progress counts just these. An image without an FF byte
        // ends with size 0 and fails below, which also prevents a division by zero.
        while (remaining_ && *cursor_ != 0xFF) {
            ++cursor_;
            --remaining_;
        }
        firmwareSize_ = remaining_;
        firmwareData_ = cursor_;
        lastProgress_ = std::chrono::steady_clock::now();
    }
    if (firmwareSize_ == 0) {
        Log("The firmware image holds no configuration data");
        return Fail(DownloadFailure::NoConfigurationData);
    }
    if (!downloadPort_)
        downloadPort_ = std::make_unique<FtdiPort>();
    if (!downloadPort_->IsOpen()) {
        if (!downloadPort_->Open(selected_.serialNumber)) {
            Log(std::string("Cannot open analyzer ").append(selected_.LogText()));
            return Fail(DownloadFailure::CannotOpen);
        }
        // Time spent opening the port must not count as a stall.
        lastProgress_ = std::chrono::steady_clock::now();
    }
    // Our placeholder images only satisfy the simulated analyzer.
    if (placeholderImage_ && !downloadPort_->IsSimulated()) {
        Log("The built-in firmware image is a placeholder: give the analyzer's firmware file");
        return Fail(DownloadFailure::PlaceholderRefused);
    }
    zrb::SleepMs(transferDelayMs_);
    const int block = static_cast<int>(std::min(remaining_, kBlockSize));
    const int written = downloadPort_->Write(cursor_, block);
    // Nothing taken, or an error, is retried in later steps until the stall timeout has passed
    // since the last accepted data.
    if (written <= 0) {
        if (std::chrono::steady_clock::now() - lastProgress_ > stallTimeout_) {
            Log(std::string("Firmware download stalled: no progress from ").append(selected_.LogText()));
            return Fail(DownloadFailure::Stalled);
        }
        zrb::SleepMs(10);
        return 0;
    }
    lastProgress_ = std::chrono::steady_clock::now();
    // A write may take less than the block; the rest goes out with the next step.
    remaining_ -= static_cast<size_t>(written);
    cursor_ += written;
    // Rounded down, so 100 is reached exactly when nothing remains. An image of 10000 bytes sent
    // in full blocks reports 40, 81 and 100.
    percent = static_cast<int>((firmwareSize_ - remaining_) * 100 / firmwareSize_);
    if (percent == 100) {
        downloadPort_.reset();
        downloadDone_ = true;
        return 1;
    }
    return 0;
}

} // namespace qvx::device
