/*
 * Maps the cells of the dump grid to events of the record and to byte addresses within the chosen
 * view. The offset is the address the page starts at; Load reads the events from there into
 * shown_, and the cell lookups work on that list. Scrolling, SetGrid, SetView and SetOffset change
 * only the numbers, so a Load has to follow before the lookups match them again. Searches for
 * single bytes use navigators of their own and leave the one that Load continues from undisturbed.
 */
#include "views/data/core/DumpPage.h"

#include "libqvxcommon/core/LogInfo.h"
#include "views/data/core/ViewBytes.h"

#include <algorithm>
#include <stdexcept>

namespace qvx::app::dataview {

using qvx::common::EventGap;
using qvx::common::LogEvent;

DumpPage::DumpPage(EventArray& events, const qvx::common::LogInfo& info)
    : events_(events), info_(info), navigator_(&events, 2, &info)
{
    ForgetStart();
}

void DumpPage::SetGrid(int rows, int dataColumns)
{
    rows_ = std::max(1, rows);
    columns_ = std::max(1, dataColumns);
}

void DumpPage::SetView(int view)
{
    if (view != view_)
        ForgetStart();
    // LastRowStart counts the bytes of view_, so the new view must be set before the offset is
    // clamped.
    view_ = view;
    offset_ = std::min(offset_, LastRowStart());
}

std::uint32_t DumpPage::ViewCount() const
{
    return ViewByteCount(info_, events_.Count(), view_);
}

std::uint32_t DumpPage::LastRowStart() const
{
    const std::uint32_t count = ViewCount();
    return count == 0 ? 0 : RowStart(count - 1);
}

void DumpPage::Load()
{
    shown_.clear();
    // The counter is checked before the anchor is used, since after a reset the anchor is an event
    // of the old record.
    if (info_.RecordResetCounter() != resetSeen_) {
        resetSeen_ = info_.RecordResetCounter();
        ForgetStart();
    }
    navigator_.SetCurrent(anchor_);
    const LogEvent first = navigator_.FindByNumberNear(offset_, view_);
    if (!first.IsValid())
        return;
    anchor_ = first;
    shown_.push_back(first);
    const std::uint32_t cells = VisibleBytes();
    while (shown_.size() < cells) {
        const LogEvent next = navigator_.FindNext();
        if (!next.IsValid())
            break;
        shown_.push_back(next);
    }
}

// Steps back over trailing gap markers to the last shown byte. Its number in the view plus one
// must reach the count; with no byte shown, only an empty view passes.
bool DumpPage::NewestShown(std::uint32_t count) const
{
    for (auto it = shown_.rbegin(); it != shown_.rend(); ++it) {
        if (IsViewByte(*it, view_))
            return ViewBytesBefore(*it, view_) + 1 >= count;
    }
    return count == 0;
}

void DumpPage::FollowEnd()
{
    Load();
    if (!NewestShown(ViewCount()))
        ShowEnd();
}

void DumpPage::ShowEnd()
{
    const std::uint32_t count = ViewCount();
    // The address just behind the last row, in 64 bits so that the sum cannot wrap. With 100
    // bytes, 16 columns and 4 rows it is 96 + 16 = 112, and the offset becomes 112 - 64 = 48.
    const std::uint64_t bottom = std::uint64_t{LastRowStart()} + static_cast<std::uint32_t>(columns_);
    offset_ = bottom > VisibleBytes() ? static_cast<std::uint32_t>(bottom - VisibleBytes()) : 0;
    Load();
    // Gap markers on the screen push the newest byte below the grid: the
    // offset moves on by the bytes that did not fit (once per screen of gaps).
    for (std::uint32_t round = 0; round < VisibleBytes() && !NewestShown(count); ++round) {
        // The address behind the last shown byte. If 20 of the 64 cells from offset 48 are gaps,
        // 44 bytes fit, this becomes 92, and with 100 bytes the offset moves on by 8 to 56.
        std::uint32_t after = offset_;
        for (auto it = shown_.rbegin(); it != shown_.rend(); ++it) {
            if (IsViewByte(*it, view_)) {
                after = ViewBytesBefore(*it, view_) + 1;
                break;
            }
        }
        // A page that is not full has no more events to bring in, and without missing bytes the
        // offset would not move.
        if (shown_.size() < VisibleBytes() || after >= count)
            break;
        offset_ += count - after;
        Load();
    }
}

bool DumpPage::LineUp()
{
    const std::uint32_t before = offset_;
    offset_ = offset_ > static_cast<std::uint32_t>(columns_) ? offset_ - static_cast<std::uint32_t>(columns_) : 0;
    return offset_ < before;
}

bool DumpPage::LineDown()
{
    // The sum is made in 64 bits, so an offset near the 32-bit limit cannot wrap round to the
    // start and pass the test.
    const std::uint64_t next = std::uint64_t{offset_} + static_cast<std::uint32_t>(columns_);
    if (next <= LastRowStart())
        offset_ = static_cast<std::uint32_t>(next);
    return false;
}

bool DumpPage::PageUp()
{
    const std::uint32_t before = offset_;
    // With a single row PageBytes is 0, so a page move covers at least one line.
    const std::uint32_t page = std::max<std::uint32_t>(PageBytes(), static_cast<std::uint32_t>(columns_));
    offset_ = offset_ > page ? offset_ - page : 0;
    return offset_ < before;
}

bool DumpPage::PageDown()
{
    const std::uint32_t page = std::max<std::uint32_t>(PageBytes(), static_cast<std::uint32_t>(columns_));
    const std::uint64_t next = std::uint64_t{offset_} + page;
    const std::uint32_t last = LastRowStart();
    if (next <= last)
        offset_ = static_cast<std::uint32_t>(next);
    else if (offset_ < last)
        offset_ = last;
    return false;
}

std::uint32_t DumpPage::CentreAddress(std::uint32_t address)
{
    // With 64 cells in 16 columns, address 100 gives RowStart(68) = 64 as the offset. Without gaps
    // the address is then in cell 36, on the third row.
    const std::uint32_t half = VisibleBytes() / 2;
    offset_ = address > half ? RowStart(address - half) : 0;
    Load();
    return ShownCellOfAddress(address);
}

LogEvent DumpPage::EventAt(std::uint32_t cell) const
{
    if (cell < shown_.size())
        return shown_[cell];
    return EventNavigator::None();
}

std::uint32_t DumpPage::CellAddress(std::uint32_t cell) const
{
    // Counts the data bytes in front of the cell. With offset 32 and a gap in cell 1, cell 3 has
    // the address 34.
    std::uint32_t address = offset_;
    const std::size_t end = std::min<std::size_t>(cell, shown_.size());
    for (std::size_t k = 0; k < end; ++k) {
        if (IsDataEvent(shown_[k]))
            ++address;
    }
    return address + static_cast<std::uint32_t>(cell - end);
}

std::uint32_t DumpPage::ShownCellOfAddress(std::uint32_t address) const
{
    // The reverse of CellAddress: next is the address of the data byte about to be visited. An
    // address before the offset yields the first data cell, and one behind the shown bytes is
    // counted on through the empty cells.
    std::uint32_t next = offset_;
    std::uint32_t k = 0;
    for (; k < shown_.size(); ++k) {
        if (!IsDataEvent(shown_[k]))
            continue;
        if (next >= address)
            return k;
        ++next;
    }
    return k + (address > next ? address - next : 0);
}

LogEvent DumpPage::DataByteOfCell(std::uint32_t cell)
{
    if (cell >= shown_.size())
        return EventNavigator::None();
    if (IsDataEvent(shown_[cell]))
        return shown_[cell];
    for (std::size_t k = cell + 1; k < shown_.size(); ++k) {
        if (IsDataEvent(shown_[k]))
            return shown_[k];
    }
    // The decrement in the condition starts the search at the cell before this one and ends it
    // after cell 0, without the unsigned index wrapping inside the loop.
    for (std::size_t k = cell; k-- > 0;) {
        if (IsDataEvent(shown_[k]))
            return shown_[k];
    }
    return NearestByte(shown_[cell]);
}

LogEvent DumpPage::FirstByte()
{
    EventNavigator navigator(&events_, view_, &info_);
    return navigator.FindByNumberNear(0, view_);
}

LogEvent DumpPage::LastByte()
{
    const std::uint32_t count = ViewCount();
    if (count == 0)
        return EventNavigator::None();
    try {
        // The index from the record information is a shortcut. It counts only if the event there
        // is the view's byte number count - 1; otherwise, or when the index lies outside the
        // array, the search below finds the byte.
        const LogEvent last = *events_.At(info_.GetViewLastEvent(view_));
        if (IsViewByte(last, view_) && ViewBytesBefore(last, view_) + 1 == count)
            return last;
    } catch (const std::out_of_range&) {
    }
    EventNavigator navigator(&events_, view_, &info_);
    return navigator.FindByNumberNear(count - 1, view_);
}

LogEvent DumpPage::ByteAtTime(std::uint64_t ns)
{
    EventNavigator navigator(&events_, view_, &info_);
    LogEvent event = navigator.FindByTime(ns, view_);
    while (event.IsValid() && !IsViewByte(event, view_))
        event = navigator.FindNext();
    return event;
}

LogEvent DumpPage::ByteForEvent(const LogEvent& event)
{
    if (IsViewByte(event, view_))
        return event;
    return ByteAtTime(event.Timestamp());
}

LogEvent DumpPage::NearestByte(const LogEvent& event)
{
    if (event.Type() != EventGap)
        return event;
    EventNavigator navigator(&events_, view_, &info_);
    navigator.SetCurrent(event);
    for (LogEvent e = navigator.FindNext(); e.IsValid(); e = navigator.FindNext()) {
        if (IsViewByte(e, view_))
            return e;
    }
    // The forward search has moved the navigator, so it is put back on the gap before searching
    // the other way.
    navigator.SetCurrent(event);
    for (LogEvent e = navigator.FindPrevious(); e.IsValid(); e = navigator.FindPrevious()) {
        if (IsViewByte(e, view_))
            return e;
    }
    return EventNavigator::None();
}

} // namespace qvx::app::dataview
