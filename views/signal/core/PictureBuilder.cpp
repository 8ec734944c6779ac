/*
 * Turns a time window of the event record into line levels per column and character boxes, in
 * steps that can be resumed. Begin only notes the request; the first Continue runs Start and then
 * takes the columns in turn. OpenColumn seeds the levels from the last line state, ScanColumn adds
 * the events up to the column's end and StoreColumn writes the result. Where a summary covers
 * enough events, TakeFromBlock spares reading them. Progress sits in scan_, and a copy made at the
 * array's end lets Reopen carry on with later events.
 */
#include "views/signal/core/PictureBuilder.h"

#include "viewer/frame/core/EventAtTime.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <tuple>

namespace qvx::app::signal {

using qvx::common::LineState;
using qvx::common::LogEvent;

namespace {

constexpr std::uint8_t kLine4 = 0x10;
constexpr std::uint8_t kLine6 = 0x40;

// Per-column frames start where the line goes low and end where it is not
// driven any more.
void FollowFrameStart(std::int64_t& start, const LineState& state, std::uint8_t bit, std::int64_t time)
{
    const bool low = (state.valid & bit) != 0 && (state.logic & bit) == 0;
    if (start == 0 && low)
        start = time;
    else if (start != 0 && (state.valid & bit) == 0)
        start = 0;
}

// Walks events [from, to) a mapped window at a time until `take(event,
// number)` returns false; gives the number of events read.
template <class Take>
std::uint64_t Walk(PictureBuilder::EventArray& events, std::uint64_t from, std::uint64_t to, Take take)
{
    std::uint64_t i = from;
    while (i < to) {
        // At comes before WindowEnd, since that end has to belong to the window holding this
        // event.
        const LogEvent* event = events.At(static_cast<std::uint32_t>(i));
        const std::uint64_t runEnd = std::min<std::uint64_t>(to, events.WindowEnd());
        for (; i < runEnd; ++i, ++event) {
            if (!take(*event, i))
                return i + 1 - from;
        }
    }
    return i - from;
}

std::int64_t TimeOf(PictureBuilder::EventArray& events, std::uint64_t i)
{
    return static_cast<std::int64_t>(events.At(static_cast<std::uint32_t>(i))->Timestamp());
}

// Fewer events than this are read one by one rather than through the summary.
constexpr std::uint64_t kDirectEvents = 64;

} // namespace

void PictureBuilder::Begin(const PictureRequest& request, SignalScene& scene)
{
    request_ = request;
    // The time base is the step from one column's end to the next; at 0 the columns would never
    // advance in time.
    if (request_.window.timeBase < 1)
        request_.window.timeBase = 1;
    scene_ = &scene;
    phase_ = Phase::Start;
    ended_ = false;
    eventsRead_ = 0;
    blocksRead_ = 0;
}

bool PictureBuilder::Reopen(const PictureRequest& request)
{
    if (phase_ != Phase::Whole || scene_ == nullptr || !(request == request_) || !scene_->hasEvents)
        return false;
    if (!ended_)
        return true; // the scan stopped at the window's end: later events lie beyond it
    // Goes back to the column in which the array ended. That column and those after it, which only
    // repeated the last state, are then stored again.
    scan_ = atEnd_;
    ended_ = false;
    scene_->dataEndColumn = 0;
    phase_ = Phase::Scan;
    return true;
}

bool PictureBuilder::Start(EventArray& events)
{
    SignalScene& scene = *scene_;
    scene.picture.Clear();
    scene.boxesA.Clear();
    scene.boxesB.Clear();
    scene.dataEndColumn = 0;
    const TimeWindow& window = request_.window;
    scene.window = window;
    const LogEvent first = FindEventAtTime(events, static_cast<std::uint64_t>(std::max<std::int64_t>(window.start, 0)));
    scene.hasEvents = first.IsValid();
    // Without a drawing width there is nothing to draw.
    if (!scene.hasEvents || !window.HasDrawingWidth())
        return false;

    std::int32_t width = 0;
    perColumn_ = !BoxCharacterWidth(request_.characterWidth, width);
    scene.boxesA.SetCharacterWidth(perColumn_ ? 0 : width);
    scene.boxesB.SetCharacterWidth(perColumn_ ? 0 : width);
    const double half = std::floor(request_.pixelsPerBit / 2);
    // Half a bit, rounded down, shifts the boxes: 8.7 pixels per bit give 4, so a character in
    // column 10 gets its box at 14. Outside per-column mode, a negative or not finite value means
    // no boxes at all.
    boxOffsetValid_ = perColumn_ || (std::isfinite(half) && half >= 0);
    boxOffset_ = perColumn_ || !boxOffsetValid_ ? 0 : ClampToBand(half, kPictureColumns);

    windowEnd_ = window.start + window.Span();
    scan_ = ScanState{};
    scan_.columnEnd = window.start + window.timeBase;
    scan_.current = request_.initial;
    scan_.next = std::min<std::uint64_t>(first.Number(), events.Count());
    OpenColumn();
    return true;
}

void PictureBuilder::OpenColumn()
{
    const LineState& s = scan_.current;
    // A column without events keeps these levels. Valid 0x0F with logic 0x05 gives set 0x05, clear
    // 0x0A and idle 0xF0: each line starts in exactly one mask, which StoreColumn relies on.
    scan_.levels = Column{static_cast<std::uint8_t>(s.valid & s.logic), static_cast<std::uint8_t>(s.valid & ~s.logic),
                          static_cast<std::uint8_t>(~s.valid)};
}

std::int32_t PictureBuilder::BoxColumn(std::int32_t column) const
{
    return perColumn_ ? column : column + boxOffset_;
}

void PictureBuilder::TakeEvent(const LogEvent& event)
{
    const std::int64_t time = static_cast<std::int64_t>(event.Timestamp());
    const LineState state = event.GetLineState();
    if (perColumn_) {
        FollowFrameStart(scan_.frameA, state, kLine4, time);
        FollowFrameStart(scan_.frameB, state, kLine6, time);
    }
    const std::uint8_t type = event.Type();
    if ((type == qvx::common::EventDataA || type == qvx::common::EventDataB) && boxOffsetValid_) {
        const std::int32_t x = BoxColumn(scan_.column);
        if (x >= 0) {
            const bool a = type == qvx::common::EventDataA;
            DataFrameBoxes& boxes = a ? scene_->boxesA : scene_->boxesB;
            if (perColumn_) {
                // The width runs from the frame's start to this character. The character's time
                // then becomes the start, so the next one is measured from here unless the line
                // stops being driven in between.
                std::int64_t& frame = a ? scan_.frameA : scan_.frameB;
                boxes.SetCharacterWidth(request_.window.DurationToPixels(time - frame));
                frame = time;
            }
            boxes.AddSample(x, event.Data(), event.Error());
        }
    }
    scan_.current = state;
    scan_.levels.set |= state.valid & state.logic;
    scan_.levels.clear |= state.valid & static_cast<std::uint8_t>(~state.logic);
    scan_.levels.idle |= static_cast<std::uint8_t>(~state.valid);
}

void PictureBuilder::StoreColumn(std::int32_t column, const Column& levels)
{
    for (int n = 0; n < SignalPicture::kLines; ++n) {
        const std::uint8_t bit = static_cast<std::uint8_t>(1u << n);
        const bool idle = (levels.idle & bit) != 0;
        LevelRange& cell = scene_->picture.At(n, column);
        // Set is -1, idle 0 and clear 1, and the cell spans the levels taken. Set and clear
        // together give -1 to 1, set and idle give -1 to 0, clear alone gives 1 to 1.
        cell.low = (levels.set & bit) ? -1 : idle ? 0 : 1;
        cell.high = (levels.clear & bit) ? 1 : idle ? 0 : -1;
    }
}

void PictureBuilder::TakeFirstCharacters(EventArray& events, const BlockSummary& block, std::uint64_t blockStart,
                                         std::uint64_t from, std::uint64_t to)
{
    const std::int32_t x = BoxColumn(scan_.column);
    if (x < 0 || !boxOffsetValid_)
        return;
    for (const auto& [offset, boxes, type] : {std::tuple{block.firstDataA, &scene_->boxesA, qvx::common::EventDataA},
                                              std::tuple{block.firstDataB, &scene_->boxesB, qvx::common::EventDataB}}) {
        if (offset == BlockSummary::kNone || boxes->LastColumn() == x)
            continue;
        std::uint64_t first = blockStart + offset;
        if (first < from) {
            // The block's first character lies before the part: look for the part's own.
            first = to;
            const auto wanted = type; // clang before 16 cannot capture a structured binding
            // These reads count in eventsRead_ but are not taken from the budget of the running
            // step.
            eventsRead_ += Walk(events, from, to, [&](const LogEvent& event, std::uint64_t i) {
                if (event.Type() != wanted)
                    return true;
                first = i;
                return false;
            });
        }
        if (first < to) {
            const LogEvent* event = events.At(static_cast<std::uint32_t>(first));
            boxes->AddSample(x, event->Data(), event->Error());
        }
    }
}

void PictureBuilder::AddPart(EventArray& events, std::uint64_t from, std::uint64_t to)
{
    // Two parts cover a column that starts inside one block and ends inside another. Should a
    // third come, the oldest is read at once to make room, so its levels are not lost.
    if (scan_.partCount == kParts) {
        TakePartLevels(events, scan_.parts[0]);
        scan_.parts[0] = scan_.parts[1];
        --scan_.partCount;
    }
    scan_.parts[static_cast<std::size_t>(scan_.partCount++)] = PartOfBlock{from, to};
}

void PictureBuilder::TakePartLevels(EventArray& events, const PartOfBlock& part)
{
    Column& levels = scan_.levels;
    eventsRead_ += Walk(events, part.from, part.to, [&](const LogEvent& event, std::uint64_t) {
        const std::uint8_t valid = event.ValidState();
        const std::uint8_t logic = event.LogicState();
        levels.set |= valid & logic;
        levels.clear |= valid & static_cast<std::uint8_t>(~logic);
        levels.idle |= static_cast<std::uint8_t>(~valid);
        return true;
    });
}

void PictureBuilder::TakeParts(EventArray& events, const LineSummary* summary)
{
    // Runs when the column's other levels are known, because a block may then have nothing to add.
    // If the column has set 0x11, clear 0x01 and idle 0xEE, a block with set 0x10, clear 0x01 and
    // idle 0xEE is not read. The reference also sees the levels of a part just read, which can
    // spare reading the next.
    const Column& levels = scan_.levels;
    for (int n = 0; n < scan_.partCount; ++n) {
        const PartOfBlock& part = scan_.parts[static_cast<std::size_t>(n)];
        const BlockSummary* block = summary != nullptr
            ? summary->Block(static_cast<std::uint32_t>(part.from / LineSummary::kBlockEvents))
            : nullptr;
        // A part takes no level its whole block does not.
        if (block == nullptr || (block->setLines & ~levels.set) != 0 || (block->clearLines & ~levels.clear) != 0 ||
            (block->idleLines & ~levels.idle) != 0)
            TakePartLevels(events, part);
    }
    // The parts belong to this column; if kept, they would add their levels to the next one.
    scan_.partCount = 0;
}

PictureBuilder::BlockStep PictureBuilder::TakeFromBlock(EventArray& events, const LineSummary& summary,
                                                        std::uint64_t& budget)
{
    constexpr std::uint32_t K = LineSummary::kBlockEvents;
    const std::uint64_t next = scan_.next;
    const std::uint64_t blockStart = next / K * K;
    const std::uint64_t blockEnd = blockStart + K;
    const BlockSummary* block = summary.Block(static_cast<std::uint32_t>(next / K));
    if (block == nullptr || blockEnd > events.Count())
        return BlockStep::None;
    std::uint64_t end = blockEnd;
    // The latest time is that of the whole block, so none of its events lies past the column's end
    // and no search is needed. A short rest is left to direct reading.
    if (block->latestTime <= scan_.columnEnd) {
        if (next != blockStart && blockEnd - next <= kDirectEvents)
            return BlockStep::None;
    } else {
        // The column ends in this block. Where, a search finds when the times
        // only go forward (the last event is then the latest, after the column).
        if (block->ordered == 0 || blockEnd - next <= kDirectEvents ||
            TimeOf(events, next + kDirectEvents) > scan_.columnEnd)
            return BlockStep::None;
        // The event here lies in the column and the block's last one after it, so the search has
        // an answer: the first event past the column's end. A full block takes at most 13 probes.
        std::uint64_t low = next + kDirectEvents;
        std::uint64_t high = blockEnd - 1;
        while (low < high) {
            const std::uint64_t middle = low + (high - low) / 2;
            if (TimeOf(events, middle) > scan_.columnEnd)
                high = middle;
            else
                low = middle + 1;
        }
        end = low;
    }
    TakeFirstCharacters(events, *block, blockStart, next, end);
    if (next == blockStart && end == blockEnd) {
        scan_.levels.set |= block->setLines;
        scan_.levels.clear |= block->clearLines;
        scan_.levels.idle |= block->idleLines;
    } else {
        // Only some of the block's events belong to the column, so its masks may say too much; the
        // range waits for TakeParts.
        AddPart(events, next, end);
    }
    if (end == blockEnd) {
        // The next column opens with this state, just as if the events had been read one by one.
        scan_.current = LineState(block->endValid, block->endLogic);
    } else {
        scan_.current = events.At(static_cast<std::uint32_t>(end - 1))->GetLineState();
    }
    scan_.next = end;
    --budget;
    ++blocksRead_;
    return end == blockEnd ? BlockStep::Taken : BlockStep::ColumnDone;
}

bool PictureBuilder::ScanColumn(EventArray& events, const LineSummary* summary, std::int64_t liveEnd,
                                std::uint64_t& budget)
{
    constexpr std::uint32_t K = LineSummary::kBlockEvents;
    // Per-column boxes need each event, because the frame starts follow the line state from event
    // to event.
    const bool skipBlocks = summary != nullptr && !perColumn_;
    // Once ended_ is set the loop is skipped, so each further column is stored with the last state
    // from OpenColumn.
    while (!ended_) {
        // scan_ keeps the unfinished column, so the next call goes on inside it without opening it
        // again.
        if (budget == 0)
            return false;
        const std::uint64_t count = events.Count();
        if (scan_.next >= count) {
            if (scan_.next > 0 &&
                static_cast<std::int64_t>(events.At(static_cast<std::uint32_t>(scan_.next - 1))->Timestamp()) < liveEnd)
                scene_->dataEndColumn = scan_.column;
            ended_ = true;
            // The waiting parts are read before the copy, so atEnd_ holds complete levels and no
            // parts.
            TakeParts(events, summary);
            atEnd_ = scan_;
            break;
        }
        if (skipBlocks) {
            const BlockStep step = TakeFromBlock(events, *summary, budget);
            if (step == BlockStep::ColumnDone) {
                TakeParts(events, summary);
                return true;
            }
            if (step == BlockStep::Taken)
                continue;
        }
        // A run of events within one mapped window, up to the next block.
        const LogEvent* event = events.At(static_cast<std::uint32_t>(scan_.next));
        std::uint64_t runEnd =
            std::min<std::uint64_t>({count, events.WindowEnd(), scan_.next + std::min(budget, count)});
        // Stopping at the block's end gives TakeFromBlock another try at the start of the next
        // block.
        if (skipBlocks)
            runEnd = std::min<std::uint64_t>(runEnd, (scan_.next / K + 1) * K);
        const std::uint64_t runStart = scan_.next;
        bool columnDone = false;
        for (; scan_.next < runEnd; ++scan_.next, ++event) {
            // This event is left for the next column. With start 0 and time base 1000, time 1000
            // belongs to column 0 and 1001 to column 1.
            if (static_cast<std::int64_t>(event->Timestamp()) > scan_.columnEnd) {
                columnDone = true;
                break;
            }
            TakeEvent(*event);
        }
        budget -= scan_.next - runStart;
        eventsRead_ += scan_.next - runStart;
        if (columnDone) {
            TakeParts(events, summary);
            return true;
        }
    }
    return true;
}

bool PictureBuilder::Continue(EventArray& events, const LineSummary* summary, std::int64_t liveEnd,
                              std::uint64_t budget)
{
    if (phase_ == Phase::Whole || phase_ == Phase::Idle)
        return phase_ == Phase::Whole;
    try {
        if (phase_ == Phase::Start) {
            if (!Start(events)) {
                phase_ = Phase::Whole;
                return true;
            }
            phase_ = Phase::Scan;
        }
        while (true) {
            if (!ScanColumn(events, summary, liveEnd, budget))
                return false;
            StoreColumn(scan_.column, scan_.levels);
            scan_.columnEnd += request_.window.timeBase;
            ++scan_.column;
            // Columns without events cost no budget, so it is this test that ends the loop for
            // them.
            if (scan_.columnEnd > windowEnd_ || scan_.column >= kPictureColumns)
                break;
            OpenColumn();
        }
    } catch (const std::out_of_range&) {
        // The record was cleared under the scan; the view starts a new picture
        // when it sees the new record.
        ended_ = false;
    }
    phase_ = Phase::Whole;
    return true;
}

} // namespace qvx::app::signal
