#pragma once

#include "device/ItemStream.h"
#include "libqvxcommon/core/LogEvent.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zrb {
class Fifo;
}
namespace qvx::device {
class Analyzer;
class RawEventDecoder;
} // namespace qvx::device
namespace qvx::app {
class AnalyzerSettings;
}

namespace qvx::server {

class HeldCounts;
class RecordControl;
class RecordStore;
class SyncRelay;

// What the status panel shows after a refresh.
struct PumpStatus {
    std::int32_t dataA = 0;
    std::int32_t dataB = 0;
    std::int32_t lineStates = 0;
    std::int64_t gaps = 0;
    std::uint64_t recordSeconds = 0;
    double fillLevel = 0;
};

// What the pump hands to the main window.
class PumpUi {
public:
    virtual ~PumpUi() = default;
    // A bit-rate meter value (the status panel; the open protocol scanner when not 0).
    virtual void ShowMeterValue(int value) = 0;
    // A CPU item for the open protocol scanner.
    virtual void ShowCpuValue(int value) = 0;
    // Every display refresh period.
    virtual void RefreshStatus(const PumpStatus& status) = 0;
};

// What one run did.
struct PumpRun {
    bool ran = false; // false when the pump was off or already running
    std::size_t taken = 0; // bytes taken from the fifo
    std::size_t stored = 0; // events stored
    bool recordFull = false; // the record file took no more: the analyzer was asked to stop
};

// The data pump: moves the analyzer's word stream from the fifo into the
// shared record. Each run takes what fits into the receive buffer, decodes
// every whole item (realigning after a lost word), handles the record-state,
// link-state and start-time markers, hands meter and CPU items to the window,
// publishes line-state changes, stores and counts events while recording, and
// every display refresh period reports the counters and relays sync.
//
// A run takes receive buffers one after another while the fifo keeps them
// full, up to kCatchUpBuffers: on a busy machine the GUI thread gets a
// processor only every few milliseconds, and one buffer a run (6,000 events)
// would then fall behind a fast line for good, until the fifo overflows. A
// run is complete in itself, so how often it runs changes only how soon data
// is taken. It never runs inside itself: a run that a dialog's event loop
// would start while another one is under way does nothing. The counts of
// the events it stores (LogInfo's counters, the array's count) go out
// together once a receive buffer, not for every event (HeldCounts).
//
// The work per event is done a block at a time (kBlockEvents): the buffer's
// items are decoded into a block in one pass, the block's events handled in
// order, and those recorded numbered, counted and copied into the record as
// one run. A marker ends a block, so what it changes (the record state, the
// carry of a new record) holds from the event after it on.
class PumpCore {
public:
    static constexpr std::size_t kReceiveBufferSize = 24000;
    // At most this many receive buffers a run (24 ms of the fastest line, a
    // few milliseconds of work), so the window stays responsive meanwhile.
    static constexpr int kCatchUpBuffers = 16;
    // Events decoded, handled and stored together (6 KB: they stay in the
    // processor's nearest cache between the passes).
    static constexpr std::size_t kBlockEvents = 256;

    PumpCore(zrb::Fifo& fifo, device::RawEventDecoder& decoder, device::Analyzer& analyzer,
             const app::AnalyzerSettings& settings, RecordStore& store, RecordControl& control, PumpUi& ui);

    // The relay to other servers, used on refresh runs when external sync is allowed.
    void SetSyncRelay(SyncRelay* relay) { relay_ = relay; }
    // How many receive buffers one run may take in a row while the fifo keeps
    // them full (default kCatchUpBuffers; 1: one buffer a run).
    void SetBuffersPerRun(int n) { buffersPerRun_ = n < 1 ? 1 : n; }

    // `periods`: the idle periods since the last run (more than one when the
    // pump runs at its slow pace); the status refresh counts them.
    PumpRun Run(int periods = 1);

    std::uint64_t SkippedBytes() const { return items_.SkippedBytes(); }

private:
    // Decodes and handles what the receive buffer holds, a block of events
    // at a time; false when the record became full.
    bool HandleBuffered(bool nineBit, PumpRun& run);
    // The block's first `n` events in order: shown, published, and those
    // recorded stored in one go; false when the record became full.
    bool HandleEvents(std::size_t n, PumpRun& run);
    // A record-state, link-state, start-time or value marker.
    void HandleConsumed(const common::LogEvent& event);
    void HandleMarker(const common::LogEvent& event);
    bool HandleSpecialEvent(const common::LogEvent& event);
    void HandleCpuEvent(const common::LogEvent& event);
    void CheckTimeOrder(const common::LogEvent& event);
    void Refresh();

    device::ItemStream items_;
    device::Analyzer& analyzer_;
    const app::AnalyzerSettings& settings_;
    RecordStore& store_;
    RecordControl& control_;
    PumpUi& ui_;
    SyncRelay* relay_ = nullptr;
    HeldCounts* held_ = nullptr; // the counts held while a run decodes
    std::vector<common::LogEvent> block_; // the events of one block
    int buffersPerRun_ = kCatchUpBuffers;
    int runCounter_ = 0;
    common::LineState lastLineState_;
    common::LogEvent previous_;
    std::uint32_t lastStoredNumber_ = 0;
    bool running_ = false;
    bool traceOn_ = false;
};

// The message after a full record file: which file, why, and that what was
// recorded is kept; or, when the file was cut short under the recording
// (`shrunk`), that the record ends with the `capacity` events left in it.
std::string RecordFullMessage(const std::string& file, bool diskFull, std::uint32_t capacity, bool shrunk = false);

} // namespace qvx::server
