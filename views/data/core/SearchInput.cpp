/*
 * Converts the find dialog's inputs into what the finder takes: delay limits in nanoseconds and
 * the event a search begins at.
 */
#include "views/data/core/SearchInput.h"

#include "libqvxcommon/core/NumberText.h"

namespace qvx::app::dataview {

using qvx::common::LogEvent;

namespace {

// 10^18 ns, which still fits a signed 64-bit integer.
constexpr std::uint64_t kNoMaximum = 1000000000ull * 1000000000ull;

// Tells a text without digits from a typed zero: as a maximum, "" means 10^9 s but "0" means 0.
bool HoldsANumber(std::string_view text)
{
    for (char c : text)
        if (c >= '0' && c <= '9')
            return true;
    return false;
}

std::uint64_t Nanoseconds(std::string_view text)
{
    // Zero and negative results become 0, so the cast cannot turn "-1" into a huge delay.
    const std::int64_t ns = qvx::common::ParseLeadingDecimalSeconds(text);
    return ns > 0 ? static_cast<std::uint64_t>(ns) : 0;
}

} // namespace

DelaySettings DelayFromTexts(std::string_view minimum, std::string_view maximum, bool both, int order, int view)
{
    DelaySettings settings;
    settings.minimum = HoldsANumber(minimum) ? Nanoseconds(minimum) : 0;
    settings.maximum = HoldsANumber(maximum) ? Nanoseconds(maximum) : kNoMaximum;
    settings.both = both;
    settings.order = view == 2 && (order == 1 || order == 2) ? order : 0;
    return settings;
}

LogEvent StartSearchAt(bool fromCursor, const LogEvent& cursor)
{
    if (fromCursor && cursor.IsValid())
        return cursor;
    return LogEvent();
}

LogEvent SearchOnAfter(const LogEvent& lastMatch, QvxFinder::Search search)
{
    LogEvent start = lastMatch;
    // Only the number moves on, from 100 to 101 for example; the other fields stay those of the
    // match.
    if (search != QvxFinder::Search::Delay)
        start.SetNumber(lastMatch.Number() + 1);
    return start;
}

} // namespace qvx::app::dataview
