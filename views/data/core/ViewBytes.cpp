/*
 * Derives a view's addresses and byte counts from the two indexes an event carries, so no walk
 * through the record is needed.
 */
#include "views/data/core/ViewBytes.h"

#include "libqvxcommon/core/LogInfo.h"

namespace qvx::app::dataview {

using qvx::common::LogEvent;

bool IsViewByte(const LogEvent& event, int view)
{
    if (!IsDataEvent(event))
        return false;
    return view == 2 || event.Type() == view;
}

std::uint32_t ViewBytesBefore(const LogEvent& event, int view)
{
    if (!IsDataEvent(event))
        return 0;
    const std::uint32_t all = event.ViewIndex(false);
    const std::uint32_t own = event.ViewIndex(true);
    if (view == 2)
        return all;
    if (event.Type() == view)
        return own;
    // Before a byte of the other input: all bytes before it less those of its own input.
    return all >= own ? all - own : 0;
}

std::uint64_t ViewBytesBetween(const LogEvent& first, const LogEvent& last, int view)
{
    if (!IsDataEvent(first) || !IsDataEvent(last))
        return 0;
    const std::uint64_t from = ViewBytesBefore(first, view);
    // One past the last byte if the view shows it. For A0 B0 A1 B1 from B0 to B1, view A gets 2 -
    // 1 = 1 and view B gets (1 + 1) - 0 = 2.
    const std::uint64_t to = std::uint64_t{ViewBytesBefore(last, view)} + (IsViewByte(last, view) ? 1 : 0);
    return to > from ? to - from : 0;
}

std::uint32_t ViewByteCount(const qvx::common::LogInfo& info, std::uint32_t storedEvents, int view)
{
    std::uint32_t count = info.GetViewDataCount(view);
    // With 5 stored events the indexes end at 4, so a last event of 5 takes one off.
    if (count != 0 && info.GetViewLastEvent(view) >= storedEvents)
        --count;
    return count;
}

} // namespace qvx::app::dataview
