#include "server/core/PumpCore.h"

#include "device/Analyzer.h"
#include "device/BugTrace.h"
#include "device/Fifo.h"
#include "device/RawEventDecoder.h"
#include "libqvxcommon/core/LogInfo.h"
#include "libqvxcommon/ipc/SharedArray.h"
#include "server/core/AnalyzerSetup.h"
#include "server/core/RecordControl.h"
#include "server/core/RecordStore.h"
#include "server/core/SyncRelay.h"
#include "server/settings/AnalyzerSettings.h"

#include <cstdio>
#include <string>

#include <wx/intl.h>
#include <wx/string.h>

namespace qvx::server {

namespace {

constexpr std::uint64_t kNsPerSecond = 1000000000ull;

device::BugTrace& Trace()
{
    return device::BugTrace::Global();
}

// Trace texts are built without a format string: a wx format whose argument type does not match asserts,
// and an assertion box would stop the pump.
std::string Hex(unsigned long value, int width = 2)
{
    char text[24];
    std::snprintf(text, sizeof text, "%0*lx", width, value);
    return text;
}

} // namespace

std::string RecordFullMessage(const std::string& file, bool diskFull, std::uint32_t capacity, bool shrunk)
{
    if (shrunk)
        return wxString::Format(_("The recording was stopped: the record file\n%s\nwas cut short by another "
                                  "program. The record ends with the %u events left in it."),
                                wxString::FromUTF8(file), static_cast<unsigned>(capacity))
            .utf8_string();
    const wxString reason = diskFull
        ? wxString(_("the disk has no more free space"))
        : wxString::Format(_("it holds its maximum of %u events"), static_cast<unsigned>(capacity));
    return wxString::Format(_("The recording was stopped: the record file\n%s\ntakes no more events (%s).\n"
                              "The events recorded up to then are kept."),
                            wxString::FromUTF8(file), reason)
        .utf8_string();
}

PumpCore::PumpCore(zrb::Fifo& fifo, device::RawEventDecoder& decoder, device::Analyzer& analyzer,
                   const app::AnalyzerSettings& settings, RecordStore& store, RecordControl& control, PumpUi& ui)
    : items_(fifo, decoder, kReceiveBufferSize), analyzer_(analyzer), settings_(settings), store_(store),
      control_(control), ui_(ui), block_(kBlockEvents)
{
    items_.SetResyncReport([](const device::ItemStream::Resync& resync) {
        device::BugTrace& trace = Trace();
        if (!trace.Enabled())
            return;
        trace.DumpBytes(resync.buffer, resync.taken, static_cast<long long>(resync.position));
        trace.Flush();
        trace.Write("Receive (" + std::to_string(resync.result) + ") incomplete/invalid data! Try to sync new!");
    });
}

PumpRun PumpCore::Run(int periods)
{
    PumpRun run;
    if (running_ || store_.IsNormalizing())
        return run;
    running_ = true;
    run.ran = true;
    traceOn_ = Trace().Enabled(); // asked once a run, not for every event

    // Most ticks of a slow line find the fifo empty: they take, hold and
    // publish nothing, and only count towards the next status refresh.
    if (!items_.FifoEmpty()) {
        const bool nineBit =
            settings_.Transmission() == app::AnalyzerSettings::TransmissionUart && settings_.GetUart().dataBits == 9;
        bool full = false;
        // The counts of the events stored go out once a receive buffer: a
        // run that the machine holds up halfway has shown what it did so far.
        HeldCounts held(store_);
        held_ = &held;
        for (int buffer = 0; buffer < buffersPerRun_ && !full; ++buffer) {
            const std::size_t n = items_.Take();
            run.taken += n;
            if (n == 0)
                break;
            // A buffer the take did not fill means the fifo is empty for now.
            const bool filled = items_.Buffered() == kReceiveBufferSize;
            full = !HandleBuffered(nineBit, run);
            if (!filled)
                break;
            held.Publish();
            held.Hold();
        }
        held_ = nullptr;
    }

    const int idle = settings_.GuiIdleTime() < 1 ? 1 : settings_.GuiIdleTime();
    const int refreshRuns = settings_.GuiDisplayRefreshTime() / idle;
    runCounter_ += periods < 1 ? 1 : periods;
    if (runCounter_ >= refreshRuns) {
        runCounter_ = 0;
        Refresh();
    }
    running_ = false;
    return run;
}

bool PumpCore::HandleBuffered(bool nineBit, PumpRun& run)
{
    // With the trace on, one event a block: its time check sees the number
    // of every stored event before the next one.
    const std::size_t most = traceOn_ ? 1 : block_.size();
    for (;;) {
        common::LogEvent marker;
        const device::ItemStream::Block block = items_.NextBlock(block_.data(), most, marker, store_.Carry(), nineBit);
        if (block.events == 0 && !block.marker)
            return true;
        const bool kept = HandleEvents(block.events, run);
        // A marker after the events of a full record is still handled, as
        // the next run would have done.
        if (block.marker)
            HandleConsumed(marker);
        if (!kept)
            return false;
    }
}

bool PumpCore::HandleEvents(std::size_t n, PumpRun& run)
{
    common::LogEvent* events = block_.data();
    // Only a marker (which ends a block) or a full record changes the state.
    const bool recording = control_.RecordState() == kRecording;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const common::LogEvent& event = events[i];
        if (traceOn_)
            CheckTimeOrder(event);
        // Characters, nearly all of a fast line, need nothing but storing.
        if (event.Type() > common::EventDataB) {
            if (HandleSpecialEvent(event))
                continue;
            HandleCpuEvent(event);
        }
        if (!recording)
            continue;
        if (kept != i)
            events[kept] = event;
        ++kept;
    }
    if (kept == 0)
        return true;
    const std::size_t stored = store_.StoreEvents(events, kept);
    run.stored += stored;
    if (stored > 0)
        lastStoredNumber_ = events[stored - 1].Number();
    if (stored == kept)
        return true;
    held_->Publish();
    run.recordFull = true;
    control_.StopForFullRecord();
    return false;
}

void PumpCore::HandleConsumed(const common::LogEvent& event)
{
    // A change of the record or link state may start, stop or clear the
    // record: what it does sees the counts published, and the events
    // after it are held again. Counter carries and the rest go by.
    const bool stateChange =
        event.Type() == common::EventMarkerRecordState || event.Type() == common::EventMarkerLinkState;
    if (stateChange)
        held_->Publish();
    HandleMarker(event);
    if (stateChange)
        held_->Hold();
}

void PumpCore::CheckTimeOrder(const common::LogEvent& event)
{
    if (lastStoredNumber_ != 0 &&
        static_cast<std::int64_t>(event.Timestamp()) < static_cast<std::int64_t>(previous_.Timestamp())) {
        Trace().Write("Negative time: " + std::to_string(lastStoredNumber_));
        Trace().Flush();
    }
    previous_ = event;
}

void PumpCore::HandleMarker(const common::LogEvent& event)
{
    const int value = event.Data();
    switch (event.Type()) {
        case common::EventMarkerRecordState:
            control_.SetRecordState(value);
            if (Trace().Enabled())
                Trace().Write("CHANGE Record state: " + std::to_string(value));
            store_.Info().SetBusWiring(settings_.GetWiring(settings_.Transmission()));
            break;
        case common::EventMarkerLinkState:
            if (Trace().Enabled())
                Trace().Write("New link state: " + Hex(static_cast<unsigned long>(value & 3)));
            control_.SetLinkState(value & 3);
            break;
        case common::EventMarkerStartTime:
            if (Trace().Enabled())
                Trace().Write("UTC: " + Hex(static_cast<unsigned long>(value)));
            if (analyzer_.CollectNibble(static_cast<std::uint8_t>(value))) {
                if (Trace().Enabled())
                    Trace().Write("Start time: " + Hex(analyzer_.CollectedValue(), 1));
                store_.Info().SetRecordStartTime(analyzer_.CollectedValue());
            }
            break;
        default: break;
    }
}

bool PumpCore::HandleSpecialEvent(const common::LogEvent& event)
{
    switch (event.Type()) {
        case common::EventMeter:
            ui_.ShowMeterValue(analyzer_.DecodeMeterValue(static_cast<std::uint8_t>(event.Data())));
            return true;
        case common::EventLineState: {
            const common::LineState state = event.GetLineState();
            if (!(state == lastLineState_)) {
                lastLineState_ = state;
                store_.Info().SetCurrentLineState(state.valid, state.logic);
            }
            return false;
        }
        default: return false;
    }
}

void PumpCore::HandleCpuEvent(const common::LogEvent& event)
{
    if (event.Type() != common::EventCpu)
        return;
    if (Trace().Enabled())
        Trace().Write("CPU Event: " + Hex(static_cast<unsigned long>(event.Data())));
    ui_.ShowCpuValue(event.Data());
}

void PumpCore::Refresh()
{
    common::LogInfo& info = store_.Info();
    PumpStatus status;
    status.dataA = info.GetTypeCounter(common::LogInfo::KindDataA);
    status.dataB = info.GetTypeCounter(common::LogInfo::KindDataB);
    status.lineStates = info.GetTypeCounter(common::LogInfo::KindLineState);
    status.gaps = store_.GapFigure();
    status.recordSeconds = static_cast<std::uint64_t>(info.GetLastEventTime()) / kNsPerSecond;
    const std::uint32_t capacity = store_.Array().Capacity();
    status.fillLevel = capacity == 0 ? 0.0 : static_cast<double>(store_.Array().Count()) / capacity;
    ui_.RefreshStatus(status);
    if (relay_ && settings_.AllowExternalSync())
        relay_->Relay();
}

} // namespace qvx::server
