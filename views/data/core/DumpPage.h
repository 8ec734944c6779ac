#pragma once

#include "libqvxcommon/core/LogEvent.h"
#include "libqvxcommon/ipc/SharedArray.h"
#include "viewer/frame/core/EventNavigator.h"

#include <cstdint>
#include <vector>

namespace qvx::common {
class LogInfo;
}

namespace qvx::app::dataview {

// The part of the record the dump shows, and the address arithmetic behind it.
//
// The dump shows the data bytes of one view (A, B or A+B) and the gap markers
// between them. A byte's address is its number in the view (ViewBytes.h); row
// r starts at address offset + r x D (D data columns). The shown events fill
// the cells in record order from the byte at `offset`; a gap marker takes a
// cell of its own but is no byte: it has no address of its own, so the cells
// behind it hold the addresses one cell later, and everything that asks for a
// cell's address gets the address of the nearest byte (CellAddress).
//
// Only the shown events are read on a refill, by a navigator that starts from
// the first shown byte of the previous refill (dropped at a view change and a
// record reset), so a refill costs the same at the start and at the end of
// the longest record, in every view.
class DumpPage {
public:
    using EventArray = qvx::ipc::SharedArray<qvx::common::LogEvent>;

    DumpPage(EventArray& events, const qvx::common::LogInfo& info);

    // The grid: rows and data columns (both at least 1).
    void SetGrid(int rows, int dataColumns);
    int Rows() const { return rows_; }
    int DataColumns() const { return columns_; }
    std::uint32_t VisibleBytes() const
    {
        return static_cast<std::uint32_t>(rows_) * static_cast<std::uint32_t>(columns_);
    }
    std::uint32_t PageBytes() const
    {
        return static_cast<std::uint32_t>(rows_ - 1) * static_cast<std::uint32_t>(columns_);
    }

    // Another view addresses other bytes: the offset is clamped to the new
    // view's last row, and the next refill starts from the record's start.
    void SetView(int view);
    int View() const { return view_; }
    // A new record: the remembered start belongs to the old one. Load also
    // forgets it by itself when the record-reset counter moved.
    void ForgetStart() { anchor_.SetType(qvx::common::EventNone); }

    // The bytes of the view: the record information's count, less the newest
    // byte while the array does not hold it yet.
    std::uint32_t ViewCount() const;
    std::uint32_t RowStart(std::uint32_t address) const
    {
        return address - address % static_cast<std::uint32_t>(columns_);
    }
    // The start of the row of the newest byte; 0 for an empty view.
    std::uint32_t LastRowStart() const;

    std::uint32_t Offset() const { return offset_; }
    // Any offset; refills read from there.
    void SetOffset(std::uint32_t offset) { offset_ = offset; }
    // Reads the shown events from `offset`.
    void Load();
    // Auto mode: when the newest byte is not shown, the offset moves so that
    // it is shown on the bottom row (also with gap markers on the screen);
    // with fewer bytes than cells the offset stays 0. Then Load.
    void FollowEnd();
    // Shows the newest byte on the bottom row whatever the offset was (auto
    // mode switched on), then Load.
    void ShowEnd();

    // Moves of the shown part, clamped to 0..LastRowStart (a move that ends
    // beyond it stays where it is when already further). Each returns whether
    // the offset went towards the start of the record. None loads.
    bool LineUp();
    bool LineDown();
    bool PageUp();
    bool PageDown();

    // Brings an address to the middle of the screen and loads; the cell that
    // shows it (ShownCellOfAddress).
    std::uint32_t CentreAddress(std::uint32_t address);

    const std::vector<qvx::common::LogEvent>& Shown() const { return shown_; }
    // The events the refills have read so far.
    std::uint64_t EventsRead() const { return navigator_.EventsRead(); }
    // The event of cell k, a no-event beyond the shown ones.
    qvx::common::LogEvent EventAt(std::uint32_t cell) const;
    // The address of cell k: a byte's own address, the next byte's for a gap
    // marker, counted on from the last shown byte beyond the shown events.
    std::uint32_t CellAddress(std::uint32_t cell) const;
    // The cell that shows an address, or where it would be shown.
    std::uint32_t ShownCellOfAddress(std::uint32_t address) const;
    // The data byte that stands for cell k: the byte itself, for a gap marker
    // the next shown byte (else the previous one, else the view's nearest);
    // a no-event for an empty cell.
    qvx::common::LogEvent DataByteOfCell(std::uint32_t cell);

    // The view's first and newest bytes (no-events for an empty view).
    qvx::common::LogEvent FirstByte();
    qvx::common::LogEvent LastByte();
    // Where a time lands in the view: the event at or before the time, or,
    // when that is no byte of the view, the view's next byte after it.
    qvx::common::LogEvent ByteAtTime(std::uint64_t ns);
    // An event another view published: itself when it is a byte of this
    // view, else the byte its time lands on (a byte of the other input has
    // another address here).
    qvx::common::LogEvent ByteForEvent(const qvx::common::LogEvent& event);
    // The nearest byte of the view to a gap marker: the next one, else the
    // previous one; any other event is returned as it is.
    qvx::common::LogEvent NearestByte(const qvx::common::LogEvent& event);

private:
    bool NewestShown(std::uint32_t count) const;

    EventArray& events_;
    const qvx::common::LogInfo& info_;
    EventNavigator navigator_;
    int view_ = 2;
    int rows_ = 1;
    int columns_ = 16;
    std::uint32_t offset_ = 0;
    std::vector<qvx::common::LogEvent> shown_;
    qvx::common::LogEvent anchor_; // the first shown byte of the last refill
    std::uint32_t resetSeen_ = 0; // the record-reset counter at that refill
};

} // namespace qvx::app::dataview
