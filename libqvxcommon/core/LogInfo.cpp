/*
 * Implements a fixed-layout block through which a writer hands record state to readers in other
 * processes. Counters, the run time and the data index go through atomic references, while texts,
 * regions and connection settings are written plainly. For sync events, goto time, commands and
 * record resets the data is stored first and a change counter raised last; a reader compares that
 * counter with its own cached copy and then fetches the data.
 */
#include "libqvxcommon/core/LogInfo.h"

#include <wx/string.h>

#include <atomic>
#include <cstring>
#include <stdexcept>

namespace qvx::common {

namespace {

// The fields stay plain integers, which keeps the block's layout fixed, and become atomic per
// access. The const_cast lets const getters load through a reference to the non-const type.
template <typename T>
std::atomic_ref<T> Atomic(const T& field)
{
    return std::atomic_ref<T>(const_cast<T&>(field));
}

bool ValidIndex(int i, int count)
{
    return i >= 0 && i < count;
}

} // namespace

bool LogInfo::Changed(const std::uint32_t& counter, std::uint32_t& seen)
{
    // Loaded once, so a raise that lands after this load is reported by the next call. Several
    // raises between two calls show as one change.
    const std::uint32_t now = Load(counter);
    const bool changed = now != seen;
    seen = now;
    return changed;
}

std::uint32_t LogInfo::Load(const std::uint32_t& counter)
{
    return Atomic(counter).load(std::memory_order_acquire);
}

std::uint32_t LogInfo::Raise(std::uint32_t& counter)
{
    return Atomic(counter).fetch_add(1, std::memory_order_acq_rel) + 1;
}

void LogInfo::Clear()
{
    std::memset(static_cast<void*>(this), 0, sizeof(LogInfo));
}

void LogInfo::ClearRecordCounts()
{
    for (auto& c : eventCounters_)
        Atomic(c).store(0, std::memory_order_relaxed);
    SetRunTime(0);
    for (auto& row : dataIndex_)
        for (auto& cell : row)
            Atomic(cell).store(0, std::memory_order_relaxed);
}

void LogInfo::ResetRecordInfo()
{
    ClearRecordCounts();
    // Raised last: a reader that sees the new value through its acquire load also sees the zeros
    // above, although they were stored relaxed.
    Raise(resetCounter_);
}

std::uint32_t LogInfo::SetSyncEvents(const LogEvent& e1, const LogEvent& e2)
{
    e1.CopyTo(syncEvent1_);
    e2.CopyTo(syncEvent2_);
    return Raise(syncCounter_);
}

void LogInfo::GetSyncEvents(LogEvent& e1, LogEvent& e2) const
{
    // Bounded: a publisher that never stops must not hold the reader here.
    constexpr int kAttempts = 64;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const std::uint32_t before = Load(syncCounter_);
        e1 = LogEvent::FromBytes(syncEvent1_);
        e2 = LogEvent::FromBytes(syncEvent2_);
        // Keeps the byte copies ahead of the second counter load; an acquire load alone does not
        // stop earlier reads from moving past it.
        std::atomic_thread_fence(std::memory_order_acquire);
        if (Load(syncCounter_) == before)
            return;
    }
}

void LogInfo::PublishGotoTime(std::int64_t t)
{
    Atomic(gotoTime_).store(t, std::memory_order_relaxed);
    Raise(gotoCounter_);
}

std::int64_t LogInfo::GetGotoTime() const
{
    return Atomic(gotoTime_).load(std::memory_order_acquire);
}

void LogInfo::SetCommand(std::int32_t word)
{
    // Relaxed is enough because the raise that follows releases this store. Setting the same word
    // again still raises the counter, so a repeated command shows as a change.
    Atomic(commandWord_).store(word, std::memory_order_relaxed);
    Raise(commandCounter_);
}

wxString LogInfo::GetSerialNumber() const
{
    return serialNumber_.ToWx();
}
wxString LogInfo::GetArrayFileName() const
{
    return recordFile_.ToWx();
}
wxString LogInfo::GetStartFolder() const
{
    return workFolder_.ToWx();
}
wxString LogInfo::ProgramFolder() const
{
    return programFolder_.ToWx();
}
wxString LogInfo::GetDataFolder() const
{
    return dataFolder_.ToWx();
}
wxString LogInfo::GetProjectName() const
{
    return projectName_.ToWx();
}

bool LogInfo::SetSignalName(int i, const TextArg& text)
{
    if (!ValidIndex(i, SignalCount))
        return false;
    signalNames_[i].Set(text);
    return true;
}

wxString LogInfo::GetSignalName(int i) const
{
    if (!ValidIndex(i, SignalCount))
        return wxString();
    return signalNames_[i].ToWx();
}

qvx::common::Region& LogInfo::Region(int i)
{
    // A reference must name a real slot, so a bad index throws here, while SetRegion can report it
    // with false.
    if (!ValidIndex(i, RegionCount))
        throw std::out_of_range("LogInfo: Region index out of range");
    return regions_[i];
}

const qvx::common::Region& LogInfo::Region(int i) const
{
    if (!ValidIndex(i, RegionCount))
        throw std::out_of_range("LogInfo: Region index out of range");
    return regions_[i];
}

bool LogInfo::SetRegion(int i, const qvx::common::Region& r)
{
    if (!ValidIndex(i, RegionCount))
        return false;
    std::memcpy(static_cast<void*>(&regions_[i]), &r, sizeof(qvx::common::Region));
    return true;
}

void LogInfo::SetConnection(std::int32_t transmission, std::int32_t bitrate, std::uint8_t dataBits, std::uint8_t parity)
{
    // These stores leave the settings counter alone; SettingsChanged reports them only once
    // IncrementSettingsCounter has been called.
    transmission_ = transmission;
    bitrate_ = bitrate;
    dataBits_ = dataBits;
    parity_ = parity;
}

// Divides the bits per character by the bit rate. With 8 data bits, transmission 0, no parity and
// a rate of 9600 this is (8 + 2) / 9600, about 1.04 ms; a rate of 0 gives 0 instead of a division
// by zero.
double LogInfo::GetCharacterTime() const
{
    const std::uint32_t rate = static_cast<std::uint32_t>(bitrate_);
    if (rate == 0)
        return 0.0;
    double bits = dataBits_;
    if (transmission_ == 0)
        bits += 2;
    if (parity_ != 0)
        bits += 1;
    return bits / rate;
}

void LogInfo::SetRunTime(std::int64_t ns)
{
    Atomic(runTime_).store(ns, std::memory_order_relaxed);
}

std::int64_t LogInfo::GetRunTime() const
{
    return Atomic(runTime_).load(std::memory_order_relaxed);
}

std::int32_t LogInfo::GetTypeCounter(int kind) const
{
    if (!ValidIndex(kind, TypeCounterCount))
        return 0;
    return Atomic(eventCounters_[kind]).load(std::memory_order_acquire);
}

bool LogInfo::IncrementTypeCounter(int kind)
{
    if (!ValidIndex(kind, TypeCounterCount))
        return false;
    Atomic(eventCounters_[kind]).fetch_add(1, std::memory_order_acq_rel);
    return true;
}

bool LogInfo::SetTypeCounter(int kind, std::int32_t value)
{
    if (!ValidIndex(kind, TypeCounterCount))
        return false;
    // The release store pairs with the acquire load in GetTypeCounter: a reader that sees this
    // count also sees what the writer stored before it.
    Atomic(eventCounters_[kind]).store(value, std::memory_order_release);
    return true;
}

bool LogInfo::SetLatestEventNumber(int kind, std::uint32_t n)
{
    if (!ValidIndex(kind, TypeCounterCount))
        return false;
    Atomic(latestEventNumbers_[kind]).store(n, std::memory_order_release);
    return true;
}

std::uint32_t LogInfo::GetLatestEventNumber(int kind) const
{
    if (!ValidIndex(kind, TypeCounterCount))
        return 0;
    return Atomic(latestEventNumbers_[kind]).load(std::memory_order_acquire);
}

void LogInfo::SetCurrentLineState(std::uint8_t valid, std::uint8_t logic)
{
    // Both bytes travel in one 16-bit store, so a reader never combines the valid mask of one
    // state with the levels of another.
    Atomic(currentLineState_).store(LineState(valid, logic).Packed(), std::memory_order_relaxed);
}

LineState LogInfo::CurrentLineState() const
{
    return LineState::FromPacked(Atomic(currentLineState_).load(std::memory_order_relaxed));
}

void LogInfo::SetInitialLineState(std::uint8_t valid, std::uint8_t logic)
{
    initialLineState_ = LineState(valid, logic).Packed();
}

LineState LogInfo::GetInitialLineState() const
{
    return LineState::FromPacked(initialLineState_);
}

// Needs the event's counts and number already set. A count of 200,000 selects row 2, and only the
// first event to reach an empty row is kept. Row 0 is skipped and stays 0, the start of the
// record. Zero can mean "empty" in later rows because their events have at least 100,000
// characters before them.
bool LogInfo::IndexDataEvent(const LogEvent& e)
{
    const std::uint8_t type = e.Type();
    if (type > EventDataB)
        return false;
    const std::uint32_t k = e.ViewIndex(0) / DataIndexStep;
    if (k != 0 && k < DataIndexRows) {
        auto cell = Atomic(dataIndex_[k][KindDataAB]);
        if (cell.load(std::memory_order_relaxed) == 0)
            cell.store(e.Number(), std::memory_order_relaxed);
    }
    const std::uint32_t j = e.ViewIndex(1) / DataIndexStep;
    if (j != 0 && j < DataIndexRows) {
        // The type doubles as the column, since data types 0 and 1 equal KindDataA and KindDataB.
        auto cell = Atomic(dataIndex_[j][type]);
        if (cell.load(std::memory_order_relaxed) == 0)
            cell.store(e.Number(), std::memory_order_relaxed);
    }
    return true;
}

std::uint32_t LogInfo::DataIndexEntry(std::uint32_t n, int column) const
{
    // The limit keeps the row within the table: 999,999,999 / 100,000 is 9999, the last row. For n
    // = 250,000 row 2 is read, the entry for character 200,000; a row not yet filled gives 0.
    if (n > DataIndexLimit || !ValidIndex(column, DataIndexColumns))
        return 0;
    return Atomic(dataIndex_[n / DataIndexStep][column]).load(std::memory_order_relaxed);
}

} // namespace qvx::common
