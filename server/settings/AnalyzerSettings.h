#pragma once

#include "libqvxcommon/core/ProtocolParameters.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qvx::app {

class PropertyStore;
class SettingsDocument;

using qvx::common::ManchesterParameters;
using qvx::common::SsiParameters;
using qvx::common::UartParameters;

// Everything the server knows about how the analyzer is set up and how records
// are made. A plain value: the main window owns one, the settings pages edit it
// in place, the project document keeps it as dotted keys.
class AnalyzerSettings {
public:
    // Transmission codes.
    static constexpr int TransmissionUart = qvx::common::TransmissionUart;
    static constexpr int TransmissionSsi = qvx::common::TransmissionSsi;
    static constexpr int TransmissionManchester = qvx::common::TransmissionManchester;

    static constexpr int SignalNameCountValue = 10;

    AnalyzerSettings();

    // Factory reset: every field to its default but the model, the serial number,
    // the file prefix and the recent files.
    void Reset();
    // Brings the transmission into what the model supports.
    void Validate();

    // Copies the parameter record of a transmission code (0 UART, 1 SSI,
    // 2 Manchester) in or out, all fields; false, nothing copied, for a null
    // pointer or a code that does not match the record's kind.
    bool SetParameters(int transmission, const UartParameters* parameters);
    bool SetParameters(int transmission, const SsiParameters* parameters);
    bool SetParameters(int transmission, const ManchesterParameters* parameters);
    bool TransmissionParameters(int transmission, UartParameters* parameters) const;
    bool TransmissionParameters(int transmission, SsiParameters* parameters) const;
    bool TransmissionParameters(int transmission, ManchesterParameters* parameters) const;
    const UartParameters& GetUart() const { return uart_; }
    const SsiParameters& GetSsi() const { return ssi_; }
    const ManchesterParameters& GetManchester() const { return manchester_; }
    // Single fields of the parameter records, in the ranges the settings
    // dialog's fields allow on this model: false, the field kept, outside them.
    bool SetUartBitRate(int bitrate);
    bool SetUartDataBits(int dataBits);
    bool SetUartParity(int parity);
    bool SetSsiBitRate(int bitrate);
    bool SetSsiBits(int bits);
    bool SetSsiDelay(int delay);
    bool SetManchesterBitRate(int bitrate);
    bool SetManchesterType(int type);

    // Signal names.
    std::vector<std::string> GetSignalNames() const;
    static int SignalNameCount() { return SignalNameCountValue; }
    bool SetSignalName(int index, const std::string& name);
    void SetSignalNames(const std::vector<std::string>& names);
    void ResetSignalNames();
    const std::vector<std::string>& CustomSignalNames() const { return customNames_; }

    // Wiring per transmission kind (0 UART, 1 SSI, 2 Manchester) and the packed key form.
    int GetWiring(int kind) const;
    bool SetWiring(int kind, int code);
    int GetWiringKey() const;
    bool SetWiringKey(int key);

    // Auxiliary channels; channel & 1 selects IO1 or IO2.
    int AuxiliaryIOValue(int channel) const { return auxIo_[channel & 1]; }
    int SyncAuxiliaryIOValue(int channel) const { return syncAuxIo_[channel & 1]; }
    bool SetAuxiliaryIOValue(int channel, int value);
    bool SetSyncAuxiliaryIOValue(int channel, int value);
    int GetAuxiliaryIO(int channel) const;
    void SetAuxiliaryIO(int channel, int code);

    // Terminations and inversion, one bit per bus channel.
    void SetTermination(int channel, bool on);
    void SetInverting(int channel, bool on);
    int GetTermination(int channel) const { return termination_ & (1 << (channel & 3)); }
    int GetInverting(int channel) const { return inverting_ & (1 << (channel & 3)); }

    static std::string GetManchesterName(int type);
    std::string GetConnectionSummary() const;

    void SetRecentFiles(const std::vector<std::string>& files) { recentFiles_ = files; }
    const std::vector<std::string>& RecentFiles() const { return recentFiles_; }

    // The dotted keys under `prefix` ("ControlSettings" in a project).
    void WriteTo(PropertyStore& store, const std::string& prefix) const;
    void WriteTo(SettingsDocument& document, const std::string& prefix) const;
    void ReadFrom(const PropertyStore& store, const std::string& prefix);
    void ReadFrom(const SettingsDocument& document, const std::string& prefix);

    // The folder autosave falls back to: the user's desktop folder.
    static std::string DefaultAutosaveDirectory();
    // A folder that autosave can use here: absolute and existing.
    static bool IsUsableAutosaveDirectory(const std::string& folder);
    // The autosave prefix starts a file name inside the autosave folder: it
    // must not name a folder ("/"). The page and a document keep to it alike.
    static bool IsUsableAutosaveFilePrefix(const std::string& prefix);

    // Plain accessors; range setters return false and keep the field when refused.
    int Model() const { return model_; }
    bool SetModel(int model)
    {
        model_ = model;
        return true;
    }
    const std::string& SerialNumber() const { return serialNumber_; }
    bool SetSerialNumber(const std::string& serial)
    {
        serialNumber_ = serial;
        return true;
    }
    int Transmission() const { return transmission_; }
    bool SetTransmission(int transmission)
    {
        transmission_ = transmission;
        return true;
    }
    int LogicMode() const { return logicMode_; }
    bool SetLogicMode(int mode);
    int MeterSource() const { return meterSource_; }
    bool SetMeterSource(int source);
    int Termination() const { return termination_; }
    bool SetTerminationMask(int mask)
    {
        termination_ = mask & 15;
        return true;
    }
    int Inverting() const { return inverting_; }
    bool SetInvertingMask(int mask)
    {
        inverting_ = mask & 15;
        return true;
    }
    int NamingScheme() const { return namingScheme_; }
    bool SetNamingScheme(int scheme)
    {
        namingScheme_ = scheme < 0 ? 0 : scheme;
        return true;
    }
    int SignalsEnabled() const { return signalsEnabled_; }
    bool SetSignalsEnabled(int mask)
    {
        signalsEnabled_ = mask & 0x3FF;
        return true;
    }
    bool LoopMode() const { return loopMode_; }
    bool SetLoopMode(bool on)
    {
        loopMode_ = on;
        return true;
    }
    int LoopMaxSeconds() const { return loopMaxSeconds_; }
    bool SetLoopMaxSeconds(int seconds);
    int LoopMaxEvents() const { return loopMaxEvents_; }
    bool SetLoopMaxEvents(int events);
    int LoopTimeOrEvents() const { return loopTimeOrEvents_; }
    bool SetLoopTimeOrEvents(int value)
    {
        loopTimeOrEvents_ = value & 1;
        return true;
    }
    int StartTimeOffset() const { return startTimeOffset_; }
    bool SetStartTimeOffset(int seconds)
    {
        startTimeOffset_ = seconds;
        return true;
    }
    bool MasterMode() const { return masterMode_; }
    bool SetMasterMode(bool on)
    {
        masterMode_ = on;
        return true;
    }
    bool EndDevice() const { return endDevice_; }
    bool SetEndDevice(bool on)
    {
        endDevice_ = on;
        return true;
    }
    int AutosaveMode() const { return autosaveMode_; }
    bool SetAutosaveMode(int mode);
    const std::string& AutosaveDirectory() const { return autosaveDirectory_; }
    bool SetAutosaveDirectory(const std::string& folder)
    {
        autosaveDirectory_ = folder;
        return true;
    }
    const std::string& AutosaveFilePrefix() const { return autosaveFilePrefix_; }
    // Refuses a prefix that is not usable (the field keeps its text).
    bool SetAutosaveFilePrefix(const std::string& prefix)
    {
        if (!IsUsableAutosaveFilePrefix(prefix))
            return false;
        autosaveFilePrefix_ = prefix;
        return true;
    }
    bool SaveSettings() const { return saveSettings_; }
    bool SetSaveSettings(bool on)
    {
        saveSettings_ = on;
        return true;
    }
    bool UnsavedDataWarning() const { return unsavedDataWarning_; }
    bool SetUnsavedDataWarning(bool on)
    {
        unsavedDataWarning_ = on;
        return true;
    }
    bool AllowExternalSync() const { return allowExternalSync_; }
    bool SetAllowExternalSync(bool on)
    {
        allowExternalSync_ = on;
        return true;
    }
    int FtdiTransferBufferSize() const { return ftdiTransferBufferSize_; }
    bool SetFtdiTransferBufferSize(int kib);
    int FtdiLatencyTimer() const { return ftdiLatencyTimer_; }
    bool SetFtdiLatencyTimer(int ms);
    int UsbReadAheadSize() const { return usbReadAheadSize_; }
    bool SetUsbReadAheadSize(int kib);
    int GuiIdleTime() const { return guiIdleTime_; }
    bool SetGuiIdleTime(int ms);
    int GuiDisplayRefreshTime() const { return guiDisplayRefreshTime_; }
    bool SetGuiDisplayRefreshTime(int ms);

    bool IsRs232Model() const { return model_ == 0 || model_ == 2; }

private:
    void ResetToDefaults();

    int model_ = 0;
    std::string serialNumber_;
    int transmission_ = TransmissionUart;
    UartParameters uart_;
    SsiParameters ssi_;
    ManchesterParameters manchester_;
    int logicMode_ = 0;
    int meterSource_ = 3;
    // Manchester code in bits 0-1, SSI in 2-3, UART in 4-5.
    int wiring_ = 0;
    int auxIo_[2] = {0, 0};
    int syncAuxIo_[2] = {0, 0};
    int termination_ = 0;
    int inverting_ = 0;
    int namingScheme_ = 1;
    std::vector<std::string> customNames_;
    int signalsEnabled_ = 0x3FF;
    bool loopMode_ = false;
    int loopMaxSeconds_ = 10;
    int loopMaxEvents_ = 1000;
    int loopTimeOrEvents_ = 0;
    int startTimeOffset_ = 0;
    bool masterMode_ = false;
    bool endDevice_ = true;
    int autosaveMode_ = 0;
    std::string autosaveDirectory_;
    std::string autosaveFilePrefix_;
    std::vector<std::string> recentFiles_;
    bool saveSettings_ = true;
    bool unsavedDataWarning_ = true;
    bool allowExternalSync_ = false;
    int ftdiTransferBufferSize_ = 48;
    int ftdiLatencyTimer_ = 4;
    int usbReadAheadSize_ = 8;
    int guiIdleTime_ = 1;
    int guiDisplayRefreshTime_ = 100;
};

} // namespace qvx::app
