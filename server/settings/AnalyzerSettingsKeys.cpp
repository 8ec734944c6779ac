// The mapping of AnalyzerSettings to the dotted keys of a settings document.
#include "server/settings/AnalyzerSettings.h"

#include "device/AnalyzerModels.h"
#include "libqvxcommon/core/NumberText.h"
#include "server/settings/PropertyStore.h"
#include "server/settings/SettingsDocument.h"
#include "server/settings/SettingsPageRules.h"
#include "server/settings/SettingsTrace.h"

#include <cstdio>

namespace qvx::app {

namespace {

// ReadFrom asks for RecentFiles.File01 up to RecentFiles.File16 and no further. WriteTo does not
// use this limit: it writes as many entries as recentFiles_ holds.
constexpr int RecentFileKeysRead = 16;

// Pads the number to two digits, so 7 in the family "Signals.Name" gives "Signals.Name07"; from
// 100 on the number simply takes three digits.
std::string NumberedKey(const char* family, int n)
{
    char key[32];
    // The buffer holds 31 characters and snprintf cuts what is longer. A family must stay well
    // below that: with its digits cut off, different numbers would give the same key.
    std::snprintf(key, sizeof key, "%s%02d", family, n);
    return key;
}

// Keeps references to the store and the prefix, so both must outlive the writer; WriteTo uses it
// as a local for the length of one call.
class KeyWriter {
public:
    KeyWriter(PropertyStore& store, const std::string& prefix) : store_(store), prefix_(prefix) {}

    // With the prefix "Project", "Bus.Wiring" becomes "Project.Bus.Wiring". An empty prefix adds
    // no dot, since a leading dot would make a different key.
    std::string Key(const std::string& relative) const { return prefix_.empty() ? relative : prefix_ + "." + relative; }
    void Text(const std::string& relative, const std::string& value) { store_.PutString(Key(relative), value); }
    void Number(const std::string& relative, long value) { Text(relative, std::to_string(value)); }

    // One key per entry, numbered from 01; keys left over from a longer list are
    // removed so that they cannot come back when the document is read.
    void NumberedList(const char* family, const std::vector<std::string>& values)
    {
        // Counts on through both loops: after three values n is 4, so the removal starts right
        // behind the new list. An empty list starts it at 01 and clears the old entries.
        int n = 1;
        for (const auto& value : values)
            Text(NumberedKey(family, n++), value);
        // Goes on while RemovePath reports a removal, so the first number without a key ends it;
        // this relies on the old list being numbered without gaps.
        while (store_.RemovePath(Key(NumberedKey(family, n))))
            ++n;
    }

private:
    PropertyStore& store_;
    const std::string& prefix_;
};

class KeyReader {
public:
    KeyReader(const PropertyStore& store, const std::string& prefix) : store_(store), prefix_(prefix) {}

    std::string Text(const std::string& relative) const
    {
        return store_.GetString(prefix_.empty() ? relative : prefix_ + "." + relative);
    }

    // Calls apply with the value when the key holds a decimal number.
    template <typename Apply>
    void Number(const std::string& relative, Apply apply) const
    {
        // Text that does not parse leaves apply uncalled, so the field keeps the value it had
        // before the read.
        if (const auto value = common::ParseDecimal32(Text(relative), common::kDocumentDecimal))
            apply(*value);
    }
    // Number, for a value within low..high only (compared as unsigned, so a negative
    // value is out of range); any other is traced and the field keeps its value.
    template <typename Apply>
    void NumberWithin(const std::string& relative, std::uint32_t low, std::uint32_t high, Apply apply) const
    {
        Number(relative, [&](int v) {
            // For the range 5..9, -1 turns into 4294967295 and fails the upper test, so one pair
            // of comparisons covers both ends.
            const auto u = static_cast<std::uint32_t>(v);
            if (u >= low && u <= high)
                apply(v);
            else
                SettingsTrace("Project value refused: " + relative + " " + std::to_string(v) +
                              "; the setting keeps its value");
        });
    }
    // Any non-zero number sets the flag: 2 reads as set and is written back as 1. The cast lets a
    // flag be a bool or a field of another arithmetic type.
    template <typename Flag>
    void Flag01(const std::string& relative, Flag& flag) const
    {
        Number(relative, [&](int v) { flag = static_cast<Flag>(v != 0); });
    }

private:
    const PropertyStore& store_;
    const std::string& prefix_;
};

} // namespace

void AnalyzerSettings::WriteTo(SettingsDocument& document, const std::string& prefix) const
{
    WriteTo(document.Store(), prefix);
}

void AnalyzerSettings::ReadFrom(const SettingsDocument& document, const std::string& prefix)
{
    ReadFrom(document.Store(), prefix);
}

// Puts the settings into the store key by key and does not empty it first, so keys that are not
// named here stay, apart from surplus numbered entries. A new setting needs a line here and one in
// ReadFrom with the same key text.
void AnalyzerSettings::WriteTo(PropertyStore& store, const std::string& prefix) const
{
    KeyWriter w(store, prefix);
    // ReadFrom takes neither of the two Analyzer keys back, so it does not assign serialNumber_ or
    // model_ from them.
    w.Text("Analyzer.SerialNumber", serialNumber_);
    w.Text("Analyzer.Type", qvx::device::AnalyzerModelName(model_));
    w.Number("Connection.Transmission", transmission_);
    w.Number("Connection.UART.Bitrate", uart_.bitrate);
    w.Number("Connection.UART.Databits", uart_.dataBits);
    w.Number("Connection.UART.Parity", uart_.parity);
    w.Number("Connection.UART.Invert", uart_.invert ? 1 : 0);
    w.Number("Connection.UART.Revert", uart_.revert ? 1 : 0);
    w.Number("Connection.SSI.Bits", ssi_.bits);
    w.Number("Connection.SSI.Bitrate", ssi_.bitrate);
    w.Number("Connection.SSI.Delay", ssi_.delay);
    w.Number("Connection.SSI.DoubleTransmission", ssi_.doubleTransmission ? 1 : 0);
    w.Number("Connection.Manchester.Type", manchester_.type);
    w.Number("Connection.Manchester.Bitrate", manchester_.bitrate);
    w.Number("Connection.Manchester.MsbFirst", manchester_.msbFirst ? 1 : 0);
    w.Number("Connection.LogicMode", logicMode_);
    w.Number("Connection.MeterSource", meterSource_);
    w.Number("Signals.Enabled", signalsEnabled_);
    w.Number("Signals.NamingScheme", namingScheme_);
    w.NumberedList("Signals.Name", GetSignalNames());
    w.Number("Bus.Wiring", GetWiringKey());
    // The keys count the two entries from 1, the arrays from 0; ReadFrom maps them back the same
    // way.
    w.Number("Bus.AuxiliaryIO1", auxIo_[0]);
    w.Number("Bus.AuxiliaryIO2", auxIo_[1]);
    w.Number("Bus.SyncAuxiliaryIO1", syncAuxIo_[0]);
    w.Number("Bus.SyncAuxiliaryIO2", syncAuxIo_[1]);
    w.Number("Bus.Termination", termination_);
    w.Number("Bus.Inverting", inverting_);
    w.Number("Record.LoopMode", loopMode_ ? 1 : 0);
    w.Number("Record.LoopTimeOrEvents", loopTimeOrEvents_);
    w.Number("Record.LoopMaxSeconds", loopMaxSeconds_);
    w.Number("Record.LoopMaxEvents", loopMaxEvents_);
    w.Number("Record.MasterMode", masterMode_ ? 1 : 0);
    w.Number("Record.EndDevice", endDevice_ ? 1 : 0);
    w.Number("Autosave.Mode", autosaveMode_);
    w.Text("Autosave.Directory", autosaveDirectory_);
    w.Text("Autosave.FilePrefix", autosaveFilePrefix_);
    // General.SaveSettings is the main window's to write, when it saves the session.
    w.Number("General.UnsavedDataWarning", unsavedDataWarning_ ? 1 : 0);
    w.Number("General.AllowExternalSync", allowExternalSync_ ? 1 : 0);
    w.Number("Tuning.FtdiTransferBufferSize", ftdiTransferBufferSize_);
    w.Number("Tuning.FtdiLatencyTimer", ftdiLatencyTimer_);
    w.Number("Tuning.UsbReadAHeadSize", usbReadAheadSize_);
    w.Number("Tuning.GetGuiIdleTime", guiIdleTime_);
    w.Number("Tuning.GetGuiDisplayRefreshTime", guiDisplayRefreshTime_);
    w.NumberedList("RecentFiles.File", recentFiles_);
}

// Number keys whose text does not parse change nothing, so the values before the call act as
// defaults. The signal names, the autosave folder and the recent files are different: they are set
// on every call.
void AnalyzerSettings::ReadFrom(const PropertyStore& store, const std::string& prefix)
{
    KeyReader r(store, prefix);
    r.Number("Connection.Transmission", [&](int v) { transmission_ = v; });
    // A project travels between users and is read before this analyzer's model is
    // known: its line values are held to the ranges of the settings' own fields, with
    // the bit rate any model takes, so nonsense never reaches the analyzer.
    constexpr auto anyModelRate = static_cast<std::uint32_t>(MaxAnyModelLineBitRate);
    r.NumberWithin("Connection.UART.Bitrate", 1, anyModelRate, [&](int v) { uart_.bitrate = v; });
    r.NumberWithin("Connection.UART.Databits", 5, 9, [&](int v) { uart_.dataBits = v; });
    r.NumberWithin("Connection.UART.Parity", 0, 4, [&](int v) { uart_.parity = v; });
    r.Flag01("Connection.UART.Invert", uart_.invert);
    r.Flag01("Connection.UART.Revert", uart_.revert);
    r.NumberWithin("Connection.SSI.Bits", 5, 63, [&](int v) { ssi_.bits = v; });
    r.NumberWithin("Connection.SSI.Bitrate", 0, anyModelRate, [&](int v) { ssi_.bitrate = v; });
    r.NumberWithin("Connection.SSI.Delay", 0, 1, [&](int v) { ssi_.delay = v; });
    r.Flag01("Connection.SSI.DoubleTransmission", ssi_.doubleTransmission);
    r.NumberWithin("Connection.Manchester.Type", 0, 3, [&](int v) { manchester_.type = v; });
    r.NumberWithin("Connection.Manchester.Bitrate", 1, MaxManchesterBitRate, [&](int v) { manchester_.bitrate = v; });
    r.Flag01("Connection.Manchester.MsbFirst", manchester_.msbFirst);
    // These numbers go through setters instead of straight into the fields, so the setters' own
    // rules also apply to what a document holds.
    r.Number("Connection.LogicMode", [&](int v) { SetLogicMode(v); });
    r.Number("Connection.MeterSource", [&](int v) { SetMeterSource(v); });
    r.Number("Signals.Enabled", [&](int v) { SetSignalsEnabled(v); });
    r.Number("Signals.NamingScheme", [&](int v) { SetNamingScheme(v); });
    // Key numbers start at 01 and name indexes at 0, so Signals.Name01 fills index 0. Unlike
    // Number, this calls the setter for each index whatever the text is, an empty one included.
    for (int n = 1; n <= SignalNameCount(); ++n)
        SetSignalName(n - 1, r.Text(NumberedKey("Signals.Name", n)));
    r.Number("Bus.Wiring", [&](int v) { SetWiringKey(v); });
    r.Number("Bus.AuxiliaryIO1", [&](int v) { SetAuxiliaryIOValue(0, v); });
    r.Number("Bus.AuxiliaryIO2", [&](int v) { SetAuxiliaryIOValue(1, v); });
    r.Number("Bus.SyncAuxiliaryIO1", [&](int v) { SetSyncAuxiliaryIOValue(0, v); });
    r.Number("Bus.SyncAuxiliaryIO2", [&](int v) { SetSyncAuxiliaryIOValue(1, v); });
    r.Number("Bus.Termination", [&](int v) { SetTerminationMask(v); });
    r.Number("Bus.Inverting", [&](int v) { SetInvertingMask(v); });
    r.Flag01("Record.LoopMode", loopMode_);
    r.Number("Record.LoopTimeOrEvents", [&](int v) { SetLoopTimeOrEvents(v); });
    r.Number("Record.LoopMaxSeconds", [&](int v) { SetLoopMaxSeconds(v); });
    r.Number("Record.LoopMaxEvents", [&](int v) { SetLoopMaxEvents(v); });
    r.Flag01("Record.MasterMode", masterMode_);
    r.Flag01("Record.EndDevice", endDevice_);
    r.Number("Autosave.Mode", [&](int v) { SetAutosaveMode(v); });

    // A folder that is missing, relative or not here (a colleague's project)
    // would send autosaved records elsewhere: the default folder is kept then.
    const std::string directory = r.Text("Autosave.Directory");
    if (IsUsableAutosaveDirectory(directory)) {
        autosaveDirectory_ = directory;
    } else {
        if (!directory.empty())
            SettingsTrace("Autosave folder \"" + directory + "\" not usable here; default folder kept");
        // The earlier folder does not survive a read: an empty or unusable entry puts the default
        // in its place, and only the unusable one is traced.
        autosaveDirectory_ = DefaultAutosaveDirectory();
    }
    // The prefix starts a file name inside the autosave folder and must not leave it.
    const std::string filePrefix = r.Text("Autosave.FilePrefix");
    if (!SetAutosaveFilePrefix(filePrefix))
        SettingsTrace("Autosave file prefix \"" + filePrefix + "\" refused: it names a folder");

    r.Flag01("General.SaveSettings", saveSettings_);
    r.Flag01("General.UnsavedDataWarning", unsavedDataWarning_);
    r.Flag01("General.AllowExternalSync", allowExternalSync_);
    r.Number("Tuning.FtdiTransferBufferSize", [&](int v) { SetFtdiTransferBufferSize(v); });
    r.Number("Tuning.FtdiLatencyTimer", [&](int v) { SetFtdiLatencyTimer(v); });
    r.Number("Tuning.UsbReadAHeadSize", [&](int v) { SetUsbReadAheadSize(v); });
    r.Number("Tuning.GetGuiIdleTime", [&](int v) { SetGuiIdleTime(v); });
    r.Number("Tuning.GetGuiDisplayRefreshTime", [&](int v) { SetGuiDisplayRefreshTime(v); });

    // The document's list replaces ours, so reading it twice gives it once.
    recentFiles_.clear();
    // Empty entries are skipped without ending the loop. With File01 and File03 filled, the list
    // has two files; the next WriteTo numbers them 01 and 02 and then removes the old 03.
    for (int n = 1; n <= RecentFileKeysRead; ++n) {
        std::string file = r.Text(NumberedKey("RecentFiles.File", n));
        if (!file.empty())
            recentFiles_.push_back(std::move(file));
    }

    // Comes last so that it sees the settings as a whole; a key read after this call would escape
    // it.
    Validate();
}

} // namespace qvx::app
