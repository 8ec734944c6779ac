#pragma once
// Builds the signal picture and the box lists of one window from the record,
// in bounded steps, so that a window over millions of events never holds up
// the view for long: the caller shows the previous scene until this one is
// whole.
//
//   PictureBuilder builder;
//   builder.Begin(request, scene);
//   while (!builder.Continue(events, &summary, liveEnd, 4'000'000)) { ... next cycle ... }
//
// Column m of the picture stands for the times after start + m x time base up
// to and including start + (m + 1) x time base; column 0 also takes in the
// event at or before the window start and the record's initial line state.
// After the last event every column repeats the last state. Once whole, a
// scene takes the events that arrive later (Reopen, then Continue) without
// reading the window again, as long as the window stays.

#include "libqvxcommon/core/LogEvent.h"
#include "libqvxcommon/ipc/SharedArray.h"
#include "views/signal/core/LineSummary.h"
#include "views/signal/core/SignalPicture.h"
#include "views/signal/core/TimeAxis.h"

#include <array>
#include <cstdint>

namespace qvx::app::signal {

struct PictureRequest {
    TimeWindow window;
    qvx::common::LineState initial; // the record's line state at its start
    double characterWidth = 0; // pixels per character; not finite: per-column boxes
    double pixelsPerBit = 0;

    friend bool operator==(const PictureRequest&, const PictureRequest&) = default;
};

class PictureBuilder {
public:
    using EventArray = qvx::ipc::SharedArray<qvx::common::LogEvent>;

    // Starts a new picture of the request into `scene` (which the builder
    // writes until it is whole).
    void Begin(const PictureRequest& request, SignalScene& scene);
    // Reads at most about `budget` events (a block read from the summary
    // counts as one); true once the scene is whole. The data-end marker goes
    // where the array ends when the event before that lies before `liveEnd`.
    bool Continue(EventArray& events, const LineSummary* summary, std::int64_t liveEnd, std::uint64_t budget);
    bool IsWhole() const { return phase_ == Phase::Whole; }
    bool IsBuilding() const { return phase_ == Phase::Start || phase_ == Phase::Scan; }
    // Makes a whole scene of this request ready to take the events that came
    // after it; false when the scene is not one of this request (Begin anew).
    bool Reopen(const PictureRequest& request);
    const PictureRequest& Request() const { return request_; }
    SignalScene* Scene() const { return scene_; }
    // Events read, blocks taken from the summary (for the benchmarks).
    std::uint64_t EventsRead() const { return eventsRead_; }
    std::uint64_t BlocksRead() const { return blocksRead_; }

private:
    enum class Phase { Idle, Start, Scan, Whole };

    // The column's accumulated levels as masks of the eight lines.
    struct Column {
        std::uint8_t set = 0;
        std::uint8_t clear = 0;
        std::uint8_t idle = 0;
    };
    // Events of the current column inside one summarised block whose levels
    // are only read when the block's summary may add to the column's.
    struct PartOfBlock {
        std::uint64_t from = 0;
        std::uint64_t to = 0;
    };
    static constexpr int kParts = 2;
    struct ScanState {
        std::int32_t column = 0;
        std::int64_t columnEnd = 0; // e: the last time of the column
        Column levels;
        qvx::common::LineState current;
        std::uint64_t next = 0; // the next event to read
        std::int64_t frameA = 0; // per-column mode: start of the current frame
        std::int64_t frameB = 0;
        std::array<PartOfBlock, kParts> parts{};
        int partCount = 0;
    };
    enum class BlockStep { None, Taken, ColumnDone };

    bool Start(EventArray& events);
    // Reads the events of the current column; false when the budget ran out.
    bool ScanColumn(EventArray& events, const LineSummary* summary, std::int64_t liveEnd, std::uint64_t& budget);
    // Takes what is left of the summarised block at scan_.next into the
    // column: the rest of the block when it all lies in the column, else (when
    // the block's times only go forward) its events up to the column's end.
    BlockStep TakeFromBlock(EventArray& events, const LineSummary& summary, std::uint64_t& budget);
    // The first character of each input in events [from, to) of one block.
    void TakeFirstCharacters(EventArray& events, const BlockSummary& block, std::uint64_t blockStart,
                             std::uint64_t from, std::uint64_t to);
    void AddPart(EventArray& events, std::uint64_t from, std::uint64_t to);
    // Reads the levels of the parts whose blocks may add to the column's.
    void TakeParts(EventArray& events, const LineSummary* summary);
    void TakePartLevels(EventArray& events, const PartOfBlock& part);
    void TakeEvent(const qvx::common::LogEvent& event);
    void StoreColumn(std::int32_t column, const Column& levels);
    void OpenColumn();
    std::int32_t BoxColumn(std::int32_t column) const;
    void FinishColumns();

    PictureRequest request_;
    SignalScene* scene_ = nullptr;
    Phase phase_ = Phase::Idle;
    ScanState scan_;
    ScanState atEnd_; // where the array ended, for Reopen
    bool ended_ = false;
    bool perColumn_ = false;
    std::int32_t boxOffset_ = 0;
    bool boxOffsetValid_ = true;
    std::int64_t windowEnd_ = 0; // w
    std::uint64_t eventsRead_ = 0;
    std::uint64_t blocksRead_ = 0;
};

} // namespace qvx::app::signal
