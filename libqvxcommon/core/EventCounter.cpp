#include "libqvxcommon/core/EventCounter.h"

#include "libqvxcommon/core/LogInfo.h"

namespace qvx::common {

namespace {

constexpr std::uint8_t kCountedLineStateType = 3;

} // namespace

void EventCounter::Stamp(LogEvent& event, std::uint32_t stored) const
{
    const std::uint8_t type = event.Type();
    event.SetNumber(stored);
    if (type == EventDataA || type == EventDataB) {
        const int own = type == EventDataA ? LogInfo::KindDataA : LogInfo::KindDataB;
        event.SetViewIndex(1, static_cast<std::uint32_t>(info_.GetTypeCounter(own)));
        event.SetViewIndex(0, static_cast<std::uint32_t>(info_.GetTypeCounter(LogInfo::KindDataAB)));
    } else if (type == EventLineState || type == kCountedLineStateType) {
        event.SetViewIndex(1, static_cast<std::uint32_t>(info_.GetTypeCounter(LogInfo::KindLineState)));
    }
}

void EventCounter::Tally(const LogEvent& event)
{
    const std::uint8_t type = event.Type();
    const std::uint32_t stored = event.Number();
    if (type == EventGap && event.Data() != 0)
        gapFigure_ += 8 * static_cast<std::int64_t>(event.Data());
    if (type == EventDataA || type == EventDataB) {
        const int own = type == EventDataA ? LogInfo::KindDataA : LogInfo::KindDataB;
        info_.IncrementTypeCounter(own);
        info_.IncrementTypeCounter(LogInfo::KindDataAB);
        info_.SetLatestEventNumber(own, stored);
        info_.SetLatestEventNumber(LogInfo::KindDataAB, stored);
    } else if (type == EventLineState || type == kCountedLineStateType) {
        info_.IncrementTypeCounter(LogInfo::KindLineState);
        info_.SetLatestEventNumber(LogInfo::KindLineState, stored);
    }

    info_.SetLastEventTime(static_cast<std::int64_t>(event.Timestamp()));
    info_.IndexDataEvent(event);
}

} // namespace qvx::common
