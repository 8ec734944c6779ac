#pragma once

#include "device/DeviceDescriptor.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qvx::device {

class Analyzer;
class FtdiPort;

// Why a firmware download failed.
enum class DownloadFailure {
    None,
    PlaceholderRefused, // a built-in placeholder image would have gone to a real analyzer
    CannotOpen, // the analyzer does not open
    Stalled, // the analyzer took no data for the stall timeout
    NoConfigurationData, // the image holds nothing to send
    NotAnAnalyzer, // the selected FTDI device is no analyzer: it gets no image
};

// Finds the analyzer on the bus, checks and downloads its firmware, switches the
// USB chip's mode and creates the matching analyzer model. Keeps a search log.
class AnalyzerFinder {
public:
    // firmware: an image to download instead of the built-in ones (copied), or null.
    AnalyzerFinder(const uint8_t* firmware, size_t firmwareSize, int transferDelayMs, bool highSpeed);
    ~AnalyzerFinder();
    AnalyzerFinder(const AnalyzerFinder&) = delete;
    AnalyzerFinder& operator=(const AnalyzerFinder&) = delete;

    void SetLogging(bool on) { logging_ = on; }
    const std::string& GetLog() const { return log_; }
    void Log(const std::string& text);

    // Fills the device list; selects the device when exactly one analyzer is
    // found. Returns the number found. `reserved` is unused.
    int Search(const std::string& serialNumber, int reserved = 0);
    bool SelectDevice(size_t index);
    void SetSelectedDevice(const DeviceDescriptor& device) { selected_ = device; }
    const DeviceDescriptor& SelectedDevice() const { return selected_; }
    size_t DeviceCount() const { return devices_.size(); }
    const DeviceDescriptor& Device(size_t index) const { return devices_.at(index); }
    const std::vector<DeviceDescriptor>& Devices() const { return devices_; }

    // Opens the port with the selected serial number and makes the model object
    // for its description (a QvxNull when the port does not open).
    std::unique_ptr<Analyzer> CreateAnalyzer(FtdiPort* port);

    // The 10-character date text of the image in use, or "".
    std::string FirmwareVersion() const;
    bool CheckFirmwareState();
    bool SetHighSpeedMode();
    // 0 more to do, 1 done, -1 failed (LastDownloadFailure says why).
    int DownloadFirmwareStep(int& percent);
    // The next download step starts the image again from its first byte (a
    // retry after a failed or finished download).
    void RestartDownload();
    // Why the last step failed; None after a step that did not fail.
    DownloadFailure LastDownloadFailure() const { return failure_; }

    // True when the image that a download would send is a built-in placeholder.
    bool UsesPlaceholderImage() const;
    // How long a download may make no progress before it fails (5 s by default).
    void SetStallTimeout(std::chrono::milliseconds timeout) { stallTimeout_ = timeout; }

private:
    const uint8_t* ImageForSelection(size_t& size) const;
    int Fail(DownloadFailure why);
    long long ElapsedMs() const;

    std::vector<uint8_t> givenImage_;
    const uint8_t* firmwareData_ = nullptr; // behind the header once the download began
    const uint8_t* firmwareStart_ = nullptr; // header included
    size_t firmwareSize_ = 0;
    int transferDelayMs_ = 0;
    bool logging_ = false;
    bool highSpeed_ = false;
    std::chrono::steady_clock::time_point startClock_;
    std::vector<DeviceDescriptor> devices_;
    DeviceDescriptor selected_;
    std::string log_;

    // Download state, kept from step to step.
    bool downloadBegun_ = false;
    bool downloadDone_ = false;
    bool placeholderImage_ = false;
    const uint8_t* cursor_ = nullptr;
    size_t remaining_ = 0;
    std::unique_ptr<FtdiPort> downloadPort_;
    std::chrono::milliseconds stallTimeout_{5000};
    std::chrono::steady_clock::time_point lastProgress_;
    DownloadFailure failure_ = DownloadFailure::None;
};

// Filters for FtdiPort::ListDevices.
bool IsAnalyzerDescription(const std::string& description);
bool AcceptAnyDevice(const std::string& description);

// The message for a failed download, for the recorder and the server's boot
// dialog alike: only a refused placeholder names the image; every other
// failure is "Firmware transfer fails" with its reason. The callers add how
// their users give the maker's image.
std::string DownloadFailureText(DownloadFailure why);

} // namespace qvx::device
