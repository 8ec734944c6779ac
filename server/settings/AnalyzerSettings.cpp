/*
 * Holds the analyzer's settings as plain fields and guards them with range checks in the setters.
 * A refused value leaves its field unchanged. Transmission and model are stored unchecked, and
 * Validate then brings the transmission into line with the model. Both also decide how other calls
 * behave: the model limits the UART and SSI bit rates, and together they choose the signal names,
 * while the transmission selects the auxiliary field and the summary text. They should therefore
 * be set before the values that depend on them.
 */
#include "server/settings/AnalyzerSettings.h"

#include "server/settings/DesktopFolder.h"
#include "server/settings/SettingsPageRules.h"
#include "server/settings/SignalNameTable.h"

#include <cstdint>
#include <filesystem>
#include <system_error>

namespace qvx::app {

namespace {

// Every range check compares as unsigned, so negative values are out of range.
bool InRange(int value, std::uint32_t low, std::uint32_t high)
{
    // As unsigned, -1 becomes 4294967295 and lies above every limit used here, so one comparison
    // also refuses negative numbers when low is 0.
    const auto v = static_cast<std::uint32_t>(value);
    return v >= low && v <= high;
}

// Shift of each kind's wiring code inside the record: Manchester in bits 0-1,
// SSI in 2-3, UART in 4-5.
int WiringShift(int kind)
{
    // Gives 4 for UART (0), 2 for SSI (1) and 0 for Manchester (2). A kind above 2 would give a
    // negative shift, which is undefined, so callers check the kind first.
    return 4 - 2 * kind;
}

} // namespace

AnalyzerSettings::AnalyzerSettings()
{
    ResetToDefaults();
}

// Runs in the constructor after the initialisers in the class, so a default changed only there has
// no effect on a field that is set here.
void AnalyzerSettings::ResetToDefaults()
{
    transmission_ = TransmissionUart;
    uart_.Reset();
    ssi_.Reset();
    manchester_.Reset();
    logicMode_ = 0;
    meterSource_ = 3;
    wiring_ = 0;
    auxIo_[0] = auxIo_[1] = 0;
    syncAuxIo_[0] = syncAuxIo_[1] = 0;
    termination_ = 0;
    inverting_ = 0;
    namingScheme_ = 1;
    ResetSignalNames();
    // Ten bits set, as many as there are signal names; SetSignalsEnabled masks with the same
    // value.
    signalsEnabled_ = 0x3FF;
    loopMode_ = false;
    loopMaxSeconds_ = 10;
    loopMaxEvents_ = 1000;
    loopTimeOrEvents_ = 0;
    startTimeOffset_ = 0;
    masterMode_ = false;
    endDevice_ = true;
    autosaveMode_ = 0;
    autosaveDirectory_ = DefaultAutosaveDirectory();
    saveSettings_ = true;
    unsavedDataWarning_ = true;
    allowExternalSync_ = false;
    // These values bypass the setters, so a new default has to be kept inside the range of its
    // setter by hand, such as 48 within 1 to 64 here.
    ftdiTransferBufferSize_ = 48;
    ftdiLatencyTimer_ = 4;
    usbReadAheadSize_ = 8;
    guiIdleTime_ = 1;
    guiDisplayRefreshTime_ = 100;
}

void AnalyzerSettings::Reset()
{
    ResetToDefaults();
}

void AnalyzerSettings::Validate()
{
    // SetTransmission takes any number, so an unknown code is first turned into UART.
    if (transmission_ != TransmissionUart && transmission_ != TransmissionSsi &&
        transmission_ != TransmissionManchester)
        transmission_ = TransmissionUart;
    // Models 0 and 1 keep only UART, and model 2 keeps UART and SSI. Any other model number keeps
    // all three, so a new model with fewer kinds needs its own case here.
    if (model_ == 0 || model_ == 1)
        transmission_ = TransmissionUart;
    else if (model_ == 2 && transmission_ == TransmissionManchester)
        transmission_ = TransmissionUart;
}

bool AnalyzerSettings::SetParameters(int transmission, const UartParameters* parameters)
{
    if (transmission != TransmissionUart || parameters == nullptr)
        return false;
    // The record is taken whole, without the range checks of the single-field setters. Code that
    // reads it cannot rely on those ranges.
    uart_ = *parameters;
    return true;
}

bool AnalyzerSettings::SetParameters(int transmission, const SsiParameters* parameters)
{
    if (transmission != TransmissionSsi || parameters == nullptr)
        return false;
    ssi_ = *parameters;
    return true;
}

bool AnalyzerSettings::SetParameters(int transmission, const ManchesterParameters* parameters)
{
    if (transmission != TransmissionManchester || parameters == nullptr)
        return false;
    manchester_ = *parameters;
    return true;
}

bool AnalyzerSettings::SetUartBitRate(int bitrate)
{
    // The limit is that of the model at the time of the call. A rate already stored is not checked
    // again when the model changes, so the model should be set first.
    if (!InRange(bitrate, 1, static_cast<std::uint32_t>(MaxLineBitRate(model_))))
        return false;
    uart_.bitrate = bitrate;
    return true;
}

bool AnalyzerSettings::SetUartDataBits(int dataBits)
{
    if (!InRange(dataBits, 5, 9))
        return false;
    uart_.dataBits = dataBits;
    return true;
}

bool AnalyzerSettings::SetUartParity(int parity)
{
    if (!InRange(parity, 0, 4))
        return false;
    uart_.parity = parity;
    return true;
}

bool AnalyzerSettings::SetSsiBitRate(int bitrate)
{
    // 0 is the SSI record's own default: a record made with it says so.
    if (!InRange(bitrate, 0, static_cast<std::uint32_t>(MaxLineBitRate(model_))))
        return false;
    ssi_.bitrate = bitrate;
    return true;
}

bool AnalyzerSettings::SetSsiBits(int bits)
{
    if (!InRange(bits, 5, 63))
        return false;
    ssi_.bits = bits;
    return true;
}

bool AnalyzerSettings::SetSsiDelay(int delay)
{
    if (!InRange(delay, 0, 1))
        return false;
    ssi_.delay = delay;
    return true;
}

bool AnalyzerSettings::SetManchesterBitRate(int bitrate)
{
    // Unlike the UART and SSI rates, this limit does not depend on the model.
    if (!InRange(bitrate, 1, MaxManchesterBitRate))
        return false;
    manchester_.bitrate = bitrate;
    return true;
}

bool AnalyzerSettings::SetManchesterType(int type)
{
    // The four types are those that GetManchesterName tells apart, so a new one needs a name there
    // too.
    if (!InRange(type, 0, 3))
        return false;
    manchester_.type = type;
    return true;
}

bool AnalyzerSettings::TransmissionParameters(int transmission, UartParameters* parameters) const
{
    if (transmission != TransmissionUart || parameters == nullptr)
        return false;
    *parameters = uart_;
    return true;
}

bool AnalyzerSettings::TransmissionParameters(int transmission, SsiParameters* parameters) const
{
    if (transmission != TransmissionSsi || parameters == nullptr)
        return false;
    *parameters = ssi_;
    return true;
}

bool AnalyzerSettings::TransmissionParameters(int transmission, ManchesterParameters* parameters) const
{
    if (transmission != TransmissionManchester || parameters == nullptr)
        return false;
    *parameters = manchester_;
    return true;
}

std::vector<std::string> AnalyzerSettings::GetSignalNames() const
{
    // Custom names come back as they were stored, whatever their number and whatever the model or
    // transmission.
    if (namingScheme_ == 0)
        return customNames_;

    int list = 0;
    // Models 0 and 2 use the scheme itself as the list number. For the others any scheme but 0
    // means that transmission and wiring choose the list.
    if (IsRs232Model()) {
        list = namingScheme_;
    } else if (transmission_ == TransmissionSsi) {
        list = 7;
    } else if (transmission_ == TransmissionManchester) {
        list = 8 + GetWiring(TransmissionManchester);
    } else {
        // UART wiring codes 0 to 3 select lists 3 to 6, just below the SSI list at 7; code 2 gives
        // list 5.
        list = 3 + GetWiring(TransmissionUart);
    }

    const auto& table = SignalNameTable::Instance();
    // Only a document can select a list without names (Manchester on a 4-wire
    // segment, or an unknown scheme): show the neutral names then.
    if (table.EntryCount(list) < SignalNameTable::NamesPerList)
        list = 0;
    return table.GetNames(list, false);
}

bool AnalyzerSettings::SetSignalName(int index, const std::string& name)
{
    // SetSignalNames may have stored fewer than ten names, so the real length is checked as well.
    // After a list of four, index 4 is refused rather than added.
    if (index < 0 || index >= SignalNameCountValue || static_cast<size_t>(index) >= customNames_.size())
        return false;
    customNames_[static_cast<size_t>(index)] = name;
    return true;
}

void AnalyzerSettings::SetSignalNames(const std::vector<std::string>& names)
{
    customNames_ = names;
}

void AnalyzerSettings::ResetSignalNames()
{
    customNames_ = SignalNameTable::Instance().GetNames(0, false);
}

int AnalyzerSettings::GetWiring(int kind) const
{
    // An unknown kind reads as 0, which is also a valid code, so the result alone does not show
    // the difference.
    if (kind < 0 || kind > 2)
        return 0;
    return (wiring_ >> WiringShift(kind)) & 3;
}

bool AnalyzerSettings::SetWiring(int kind, int code)
{
    if (kind < 0 || kind > 2)
        return false;
    const int shift = WiringShift(kind);
    // Clears the two bits of this kind before setting them, so the other kinds keep theirs. For
    // SSI with code 2 the shift is 2 and the bits become 8. A code above 3 loses its higher bits,
    // so 5 is stored as 1.
    wiring_ = (wiring_ & ~(3 << shift)) | ((code & 3) << shift);
    return true;
}

int AnalyzerSettings::GetWiringKey() const
{
    // The key has the kinds in the opposite order to wiring_, with UART lowest. UART 1, SSI 2 and
    // Manchester 3 give the key 1 + 8 + 48 = 57, while wiring_ holds 27.
    return GetWiring(TransmissionUart) + 4 * GetWiring(TransmissionSsi) + 16 * GetWiring(TransmissionManchester);
}

bool AnalyzerSettings::SetWiringKey(int key)
{
    // Takes the key apart in the order GetWiringKey builds it: 57 gives 1, 2 and 3. Bits above the
    // sixth are ignored, and the two methods must change together.
    SetWiring(TransmissionUart, key & 3);
    SetWiring(TransmissionSsi, (key >> 2) & 3);
    SetWiring(TransmissionManchester, (key >> 4) & 3);
    return true;
}

bool AnalyzerSettings::SetAuxiliaryIOValue(int channel, int value)
{
    // A value out of range keeps the old one, and the result is true in either case. The
    // synchronous setter below works the same way.
    if (InRange(value, 0, 11))
        auxIo_[channel & 1] = value;
    return true;
}

bool AnalyzerSettings::SetSyncAuxiliaryIOValue(int channel, int value)
{
    if (InRange(value, 0, 2))
        syncAuxIo_[channel & 1] = value;
    return true;
}

int AnalyzerSettings::GetAuxiliaryIO(int channel) const
{
    // The two synchronous kinds share a field of their own, shown as codes 10 to 12. Codes 10 and
    // 11 also exist for UART, so a code has a meaning only together with the transmission.
    if (transmission_ == TransmissionSsi || transmission_ == TransmissionManchester)
        return SyncAuxiliaryIOValue(channel) + 10;
    return AuxiliaryIOValue(channel);
}

void AnalyzerSettings::SetAuxiliaryIO(int channel, int code)
{
    if (transmission_ == TransmissionSsi || transmission_ == TransmissionManchester)
        SetSyncAuxiliaryIOValue(channel, code - 10);
    else
        SetAuxiliaryIOValue(channel, code);
}

void AnalyzerSettings::SetTermination(int channel, bool on)
{
    // The mask keeps the shift within four bits, so channel 2 gives bit value 4 and channel 5
    // counts as channel 1.
    const int bit = 1 << (channel & 3);
    termination_ = on ? (termination_ | bit) : (termination_ & ~bit);
}

void AnalyzerSettings::SetInverting(int channel, bool on)
{
    const int bit = 1 << (channel & 3);
    inverting_ = on ? (inverting_ | bit) : (inverting_ & ~bit);
}

std::string AnalyzerSettings::GetManchesterName(int type)
{
    switch (type) {
        case 1: return "Manchester II";
        case 2: return "Manchester T0";
        case 3: return "Manchester T1";
        // Stands for type 0 and for any number without a name, which SetParameters can bring in.
        default: return "Manchester I";
    }
}

std::string AnalyzerSettings::GetConnectionSummary() const
{
    if (transmission_ == TransmissionSsi)
        return "SSI: " + std::to_string(ssi_.bits) + " bits " + std::to_string(ssi_.bitrate) + " bps";
    if (transmission_ == TransmissionManchester)
        return GetManchesterName(manchester_.type) + ": " + std::to_string(manchester_.bitrate) + " bps";
    // SetUartParity allows 0 to 4, but a whole record can hold other values. The mask and the
    // eight letters keep the index inside the text. A rate of 9600 with 8 data bits and parity 2
    // reads "Asynchron: 9600 8E1", where the final 1 is fixed.
    static constexpr char parityLetters[] = "NOEMS???";
    return "Asynchron: " + std::to_string(uart_.bitrate) + " " + std::to_string(uart_.dataBits) +
        parityLetters[uart_.parity & 7] + "1";
}

bool AnalyzerSettings::SetLogicMode(int mode)
{
    if (!InRange(mode, 0, 1))
        return false;
    logicMode_ = mode;
    return true;
}

bool AnalyzerSettings::SetMeterSource(int source)
{
    if (!InRange(source, 0, 3))
        return false;
    meterSource_ = source;
    return true;
}

bool AnalyzerSettings::SetLoopMaxSeconds(int seconds)
{
    // Neither this limit nor the one for events looks at loopMode_ or loopTimeOrEvents_, so they
    // can be set in any order. Zero is accepted for both.
    if (!InRange(seconds, 0, 600))
        return false;
    loopMaxSeconds_ = seconds;
    return true;
}

bool AnalyzerSettings::SetLoopMaxEvents(int events)
{
    if (!InRange(events, 0, 1000000))
        return false;
    loopMaxEvents_ = events;
    return true;
}

bool AnalyzerSettings::SetAutosaveMode(int mode)
{
    if (!InRange(mode, 0, 2))
        return false;
    autosaveMode_ = mode;
    return true;
}

bool AnalyzerSettings::SetFtdiTransferBufferSize(int kib)
{
    if (!InRange(kib, 1, 64))
        return false;
    ftdiTransferBufferSize_ = kib;
    return true;
}

bool AnalyzerSettings::SetFtdiLatencyTimer(int ms)
{
    if (!InRange(ms, 2, 255))
        return false;
    ftdiLatencyTimer_ = ms;
    return true;
}

bool AnalyzerSettings::SetUsbReadAheadSize(int kib)
{
    if (!InRange(kib, 1, 64))
        return false;
    usbReadAheadSize_ = kib;
    return true;
}

bool AnalyzerSettings::SetGuiIdleTime(int ms)
{
    if (!InRange(ms, 1, 20))
        return false;
    guiIdleTime_ = ms;
    return true;
}

bool AnalyzerSettings::SetGuiDisplayRefreshTime(int ms)
{
    if (!InRange(ms, 20, 200))
        return false;
    guiDisplayRefreshTime_ = ms;
    return true;
}

std::string AnalyzerSettings::DefaultAutosaveDirectory()
{
    return DesktopFolder();
}

bool AnalyzerSettings::IsUsableAutosaveFilePrefix(const std::string& prefix)
{
    // An empty prefix passes, while "run/1" is refused because it would lead into another folder.
    return prefix.find('/') == std::string::npos;
}

bool AnalyzerSettings::IsUsableAutosaveDirectory(const std::string& folder)
{
    if (folder.empty())
        return false;
    const std::filesystem::path path(folder);
    std::error_code ec;
    // A relative path is refused before the disk is asked. With the error code a missing or
    // unreadable folder gives false instead of an exception.
    return path.is_absolute() && std::filesystem::is_directory(path, ec);
}

} // namespace qvx::app
