#pragma once

#include "libqvxcommon/core/LogEvent.h"
#include "libqvxcommon/core/Region.h"
#include "libqvxcommon/core/WclString.h"

#include <cstddef>
#include <cstdint>

#include <wx/string.h>

namespace qvx::common {

// The record information block that the server publishes in shared memory
// (136,448 bytes, fixed offsets shared by separately built programs).
//
// Plain data: the default constructor writes nothing, so mapping a block and
// constructing it in place (`new (address) LogInfo`, without "()") keeps what the
// server wrote. Clear() zero-fills it. Counters are read and raised atomically;
// every accessor that takes an index checks it, so no index reaches outside the block.
class LogInfo {
public:
    static constexpr int SignalCount = 8;
    static constexpr int RegionCount = 8;
    static constexpr int TypeCounterCount = 4;
    static constexpr int DataIndexRows = 10000;
    static constexpr int DataIndexColumns = 3;
    static constexpr std::uint32_t DataIndexStep = 100000;
    static constexpr std::uint32_t DataIndexLimit = 999999999;

    // Kinds of the type counters and latest event numbers.
    enum Kind { KindDataA = 0, KindDataB = 1, KindDataAB = 2, KindLineState = 3 };

    LogInfo() = default;

    void Clear();
    // A new record: counters, run time and data index zero, record-reset counter +1.
    void ResetRecordInfo();
    // The counters, run time and data index of ResetRecordInfo, without a new
    // record (the record-reset counter stays): for counting a record again.
    void ClearRecordCounts();

    // Change counters: each stores the current counter into the caller's cached copy
    // and tells whether it differed.
    bool SettingsChanged(std::uint32_t& seen) const { return Changed(settingsCounter_, seen); }
    bool HasNewSync(std::uint32_t& seen) const { return Changed(syncCounter_, seen); }
    bool GotoChanged(std::uint32_t& seen) const { return Changed(gotoCounter_, seen); }
    bool CommandChanged(std::uint32_t& seen) const { return Changed(commandCounter_, seen); }
    bool InfoChanged(std::uint32_t& seen) const { return Changed(resetCounter_, seen); }
    void IncrementSettingsCounter() { Raise(settingsCounter_); }

    std::uint32_t SettingsCounter() const { return Load(settingsCounter_); }
    std::uint32_t SyncCounter() const { return Load(syncCounter_); }
    std::uint32_t GotoCounter() const { return Load(gotoCounter_); }
    std::uint32_t CommandCounter() const { return Load(commandCounter_); }
    std::uint32_t RecordResetCounter() const { return Load(resetCounter_); }

    // Publication (data first, then the counter). SetSyncEvents returns the
    // counter value its own increment produced: a publisher that does not want
    // its own pair back takes exactly that value as seen, whatever other
    // publications came before or after. GetSyncEvents copies again while the
    // counter moves during the copy, so a pair is not torn by a publication
    // that lands while it is read.
    std::uint32_t SetSyncEvents(const LogEvent& e1, const LogEvent& e2);
    void GetSyncEvents(LogEvent& e1, LogEvent& e2) const;
    void PublishGotoTime(std::int64_t t);
    std::int64_t GetGotoTime() const;
    void SetCommand(std::int32_t word);
    std::int32_t GetCommand() const { return commandWord_; }

    // Texts: setters throw std::out_of_range("WclString: Out of range") for 255 bytes
    // or more; indexed ones return false for an index outside 0..7.
    void SetSerialNumber(const TextArg& text) { serialNumber_.Set(text); }
    wxString GetSerialNumber() const;
    bool SetSignalName(int i, const TextArg& text);
    wxString GetSignalName(int i) const;
    void SetArrayFileName(const TextArg& text) { recordFile_.Set(text); }
    wxString GetArrayFileName() const;
    void SetStartFolder(const TextArg& text) { workFolder_.Set(text); }
    wxString GetStartFolder() const;
    void SetProgramFolder(const TextArg& text) { programFolder_.Set(text); }
    wxString ProgramFolder() const;
    void SetDataFolder(const TextArg& text) { dataFolder_.Set(text); }
    wxString GetDataFolder() const;
    void SetProjectName(const TextArg& text) { projectName_.Set(text); }
    wxString GetProjectName() const;
    wxString GetProjectPath() const { return GetProjectName(); }
    // The raw slots, for headless readers that want UTF-8 bytes.
    const WclString& SerialNumberSlot() const { return serialNumber_; }
    const WclString& ArrayFileNameSlot() const { return recordFile_; }

    // Regions: slot i in 0..7; any other index throws std::out_of_range.
    qvx::common::Region& Region(int i);
    const qvx::common::Region& Region(int i) const;
    bool SetRegion(int i, const qvx::common::Region& r);

    // Settings values.
    void SetConnection(std::int32_t transmission, std::int32_t bitrate, std::uint8_t dataBits, std::uint8_t parity);
    std::int32_t GetTransmission() const { return transmission_; }
    std::int32_t GetBitrate() const { return bitrate_; }
    std::uint16_t GetDataBits() const { return dataBits_; }
    std::uint8_t GetParity() const { return parity_; }
    void SetEventMask(std::int32_t mask) { eventMask_ = mask; }
    std::int32_t GetEventMask() const { return eventMask_; }
    void SetBusWiring(std::int32_t wiring) { busWiring_ = wiring; }
    std::int32_t GetBusWiring() const { return busWiring_; }
    void SetModelCode(std::int32_t code) { modelCode_ = code; }
    std::int32_t ModelCode() const { return modelCode_; }
    // Element i & 1 (aux I/O 1 or 2).
    void SetAuxIo(int i, std::int32_t v) { auxIo_[i & 1] = v; }
    std::int32_t GetAuxIo(int i) const { return auxIo_[i & 1]; }
    void SetSocketPort(std::int32_t port) { controlPort_ = port; }
    std::int32_t SocketPort() const { return controlPort_; }
    // The hello a client of the control port sends first (ControlToken.h).
    void SetControlToken(std::uint64_t token) { controlToken_ = token; }
    std::uint64_t ControlToken() const { return controlToken_; }
    // Seconds per character of the connection settings.
    double GetCharacterTime() const;

    // Times. The start time is unsigned seconds since 1970, good beyond 2038.
    void SetRecordStartTime(std::uint32_t seconds) { startTime_ = seconds; }
    std::uint32_t GetRecordStartTime() const { return startTime_; }
    void SetStartTimeOffset(std::int32_t seconds) { startTimeOffset_ = seconds; }
    std::int32_t GetStartTimeOffset() const { return startTimeOffset_; }
    // Time in nanoseconds of the latest counted event.
    void SetRunTime(std::int64_t ns);
    std::int64_t GetRunTime() const;
    void SetLastEventTime(std::int64_t ns) { SetRunTime(ns); }
    std::int64_t GetLastEventTime() const { return GetRunTime(); }
    std::int64_t GetRunTimeUs() const { return GetRunTime() / 1000; }

    // Counters by kind 0..3 (A, B, A+B, line states); another kind reads 0 and
    // changes nothing.
    std::int32_t GetTypeCounter(int kind) const;
    bool IncrementTypeCounter(int kind);
    bool SetTypeCounter(int kind, std::int32_t value);
    std::uint32_t GetViewDataCount(int view) const { return static_cast<std::uint32_t>(GetTypeCounter(view)); }
    bool SetLatestEventNumber(int kind, std::uint32_t n);
    std::uint32_t GetLatestEventNumber(int kind) const;
    std::uint32_t GetViewLastEvent(int view) const { return GetLatestEventNumber(view); }

    void SetCurrentLineState(std::uint8_t valid, std::uint8_t logic);
    LineState CurrentLineState() const;
    void SetInitialLineState(std::uint8_t valid, std::uint8_t logic);
    LineState GetInitialLineState() const;

    // Enters a character into the data index; false for other types. Never writes
    // outside the table's 10,000 rows.
    bool IndexDataEvent(const LogEvent& e);
    // Event number at or before the n-th character of a column (0 A, 1 B, 2 A+B);
    // 0 for n above 999,999,999 or a column outside 0..2.
    std::uint32_t DataIndexEntry(std::uint32_t n, int column) const;

private:
    static bool Changed(const std::uint32_t& counter, std::uint32_t& seen);
    static std::uint32_t Load(const std::uint32_t& counter);
    // Returns the value the increment produced.
    static std::uint32_t Raise(std::uint32_t& counter);

    std::uint32_t settingsCounter_;
    std::uint32_t syncCounter_;
    std::uint32_t gotoCounter_;
    std::uint32_t commandCounter_;
    std::uint32_t resetCounter_;
    [[maybe_unused]] std::uint8_t unused20_[4];
    std::int64_t gotoTime_;
    WclString serialNumber_;
    WclString signalNames_[SignalCount];
    qvx::common::Region regions_[RegionCount];
    WclString recordFile_;
    WclString workFolder_;
    WclString programFolder_;
    WclString dataFolder_;
    WclString projectName_;
    [[maybe_unused]] std::uint8_t reserved11488_[512];
    std::int32_t transmission_;
    std::int32_t bitrate_;
    std::uint16_t dataBits_;
    std::uint8_t parity_;
    [[maybe_unused]] std::uint8_t unused12011_;
    std::int32_t eventMask_;
    std::int32_t controlPort_;
    // Unaligned for a LogEvent: kept as bytes and copied in and out.
    std::uint8_t syncEvent1_[sizeof(LogEvent)];
    std::uint8_t syncEvent2_[sizeof(LogEvent)];
    std::uint32_t startTime_;
    std::int32_t startTimeOffset_;
    [[maybe_unused]] std::uint8_t unused12076_[4];
    std::int64_t runTime_;
    // The control port's secret (see ControlToken.h); 0 while none is published.
    std::uint64_t controlToken_;
    [[maybe_unused]] std::uint8_t reserved12096_[8 * sizeof(qvx::common::Region)];
    std::int32_t eventCounters_[TypeCounterCount];
    std::uint32_t latestEventNumbers_[TypeCounterCount];
    [[maybe_unused]] std::uint8_t unused16416_[4];
    std::uint16_t currentLineState_;
    std::uint16_t initialLineState_;
    std::int32_t commandWord_;
    std::int32_t modelCode_;
    std::int32_t busWiring_;
    std::int32_t auxIo_[2];
    std::uint32_t dataIndex_[DataIndexRows][DataIndexColumns];
    [[maybe_unused]] std::uint8_t unused136444_[4];

    friend struct LogInfoLayout;
};

struct LogInfoLayout {
    static_assert(sizeof(LogInfo) == 136448);
    static_assert(alignof(LogInfo) == 8);
    static_assert(offsetof(LogInfo, settingsCounter_) == 0);
    static_assert(offsetof(LogInfo, syncCounter_) == 4);
    static_assert(offsetof(LogInfo, gotoCounter_) == 8);
    static_assert(offsetof(LogInfo, commandCounter_) == 12);
    static_assert(offsetof(LogInfo, resetCounter_) == 16);
    static_assert(offsetof(LogInfo, gotoTime_) == 24);
    static_assert(offsetof(LogInfo, serialNumber_) == 32);
    static_assert(offsetof(LogInfo, signalNames_) == 544);
    static_assert(offsetof(LogInfo, regions_) == 4640);
    static_assert(offsetof(LogInfo, recordFile_) == 8928);
    static_assert(offsetof(LogInfo, workFolder_) == 9440);
    static_assert(offsetof(LogInfo, programFolder_) == 9952);
    static_assert(offsetof(LogInfo, dataFolder_) == 10464);
    static_assert(offsetof(LogInfo, projectName_) == 10976);
    static_assert(offsetof(LogInfo, reserved11488_) == 11488);
    static_assert(offsetof(LogInfo, transmission_) == 12000);
    static_assert(offsetof(LogInfo, bitrate_) == 12004);
    static_assert(offsetof(LogInfo, dataBits_) == 12008);
    static_assert(offsetof(LogInfo, parity_) == 12010);
    static_assert(offsetof(LogInfo, eventMask_) == 12012);
    static_assert(offsetof(LogInfo, controlPort_) == 12016);
    static_assert(offsetof(LogInfo, syncEvent1_) == 12020);
    static_assert(offsetof(LogInfo, syncEvent2_) == 12044);
    static_assert(offsetof(LogInfo, startTime_) == 12068);
    static_assert(offsetof(LogInfo, startTimeOffset_) == 12072);
    static_assert(offsetof(LogInfo, runTime_) == 12080);
    static_assert(offsetof(LogInfo, controlToken_) == 12088);
    static_assert(offsetof(LogInfo, reserved12096_) == 12096);
    static_assert(offsetof(LogInfo, eventCounters_) == 16384);
    static_assert(offsetof(LogInfo, latestEventNumbers_) == 16400);
    static_assert(offsetof(LogInfo, currentLineState_) == 16420);
    static_assert(offsetof(LogInfo, initialLineState_) == 16422);
    static_assert(offsetof(LogInfo, commandWord_) == 16424);
    static_assert(offsetof(LogInfo, modelCode_) == 16428);
    static_assert(offsetof(LogInfo, busWiring_) == 16432);
    static_assert(offsetof(LogInfo, auxIo_) == 16436);
    static_assert(offsetof(LogInfo, dataIndex_) == 16444);
    static_assert(offsetof(LogInfo, unused136444_) == 136444);
};

} // namespace qvx::common
