/*
 * Turns one event of the record into the strings the data inspector shows. State and absolute time
 * come from the event and the record's info, the value texts are formatted or blanked depending on
 * whether it is a gap marker, and the time spans need the view's bytes on both sides. Finding
 * those is the costly part: a byte of the view is looked up by number, anything else by stepping
 * through events in both directions.
 */
#include "views/data/core/InspectorTexts.h"

#include "libqvxcommon/core/LogInfo.h"
#include "libqvxcommon/core/TimeSpan.h"
#include "viewer/frame/core/EventNavigator.h"
#include "viewer/text/ByteText.h"
#include "views/data/core/ByteCellText.h"
#include "views/data/core/ViewBytes.h"

namespace qvx::app::dataview {

using qvx::common::EventGap;
using qvx::common::LogEvent;
using qvx::common::TimeSpanNs;

namespace {

// Needs `from` <= `to`: the difference is unsigned, so swapped times would wrap before the cast.
std::string SpanText(std::uint64_t from, std::uint64_t to)
{
    TimeSpanNs span(0, static_cast<std::int64_t>(to - from));
    return span.ToText();
}

std::string StateText(const LogEvent& event, bool& error)
{
    // Set first, so that each early return below reports an error; only the final "OK" takes it
    // back. An error code is tested before the type and so wins over a gap.
    error = true;
    switch (event.Error()) {
        case 1: return "Frame Error!";
        case 2: return "Parity Error!";
        case 3: return "Break!";
        default: break;
    }
    if (event.Type() == EventGap)
        return event.Data() == 0 ? "Gap start!" : "Gap end!";
    error = false;
    return "OK";
}

std::string DateTimeText(const LogEvent& event, const qvx::common::LogInfo& info)
{
    // Widened before the sum, so the offset is added in 64 bits. In nanoseconds the total stays
    // within the signed range up to about 9.2 * 10^9 seconds; a start near 1.7 * 10^9 uses less
    // than a fifth of that.
    const std::int64_t seconds = std::int64_t{info.GetRecordStartTime()} + info.GetStartTimeOffset();
    TimeSpanNs span(0,
                    seconds * static_cast<std::int64_t>(qvx::common::kNanosecondsPerSecond) +
                        static_cast<std::int64_t>(event.Timestamp()));
    std::string text = span.FormatLocale();
    text += " +0.";
    if (span.Remainder() != 0) {
        qvx::common::AppendFractionDigits(static_cast<std::int32_t>(span.Remainder()), 9, text);
        text += 's';
    }
    return text;
}

} // namespace

Neighbours FindViewNeighbours(const LogEvent& event, int view, qvx::ipc::SharedArray<LogEvent>& events,
                              const qvx::common::LogInfo& info)
{
    Neighbours found;
    found.previous = EventNavigator::None();
    found.next = EventNavigator::None();
    EventNavigator navigator(&events, view, &info);
    if (IsViewByte(event, view)) {
        // The count of view bytes before this one is also its zero-based number in the view, so
        // its neighbours are address - 1 and address + 1. The first byte has address 0 and no
        // previous; without the test, 0 - 1 would wrap to 4294967295.
        const std::uint32_t address = ViewBytesBefore(event, view);
        if (address > 0) {
            navigator.SetCurrent(event);
            found.previous = navigator.FindByNumberNear(address - 1, view);
        }
        // Both searches share one navigator, so the current event is set again to keep the second
        // from depending on where the first ended.
        navigator.SetCurrent(event);
        found.next = navigator.FindByNumberNear(address + 1, view);
    } else {
        // A gap marker sits between two bytes.
        navigator.SetCurrent(event);
        // Events that are no bytes of the view, such as further markers, are stepped over until a
        // view byte turns up. With none left the result stays the no-event set at the top.
        for (LogEvent e = navigator.FindNext(); e.IsValid(); e = navigator.FindNext()) {
            if (IsViewByte(e, view)) {
                found.next = e;
                break;
            }
        }
        navigator.SetCurrent(event);
        for (LogEvent e = navigator.FindPrevious(); e.IsValid(); e = navigator.FindPrevious()) {
            if (IsViewByte(e, view)) {
                found.previous = e;
                break;
            }
        }
    }
    found.eventsRead = navigator.EventsRead();
    return found;
}

void ClearInspectorValues(InspectorTexts& texts)
{
    texts.position.clear();
    texts.decimal = "XX";
    texts.hex = "XX";
    texts.ascii = "''";
    texts.binary = "XXXXXXXX";
}

void ComputeInspectorTexts(const LogEvent& event, int view, qvx::ipc::SharedArray<LogEvent>& events,
                           const qvx::common::LogInfo& info, InspectorTexts& texts)
{
    texts.state = StateText(event, texts.stateIsError);
    texts.dateTime = DateTimeText(event, info);
    if (event.Type() == EventGap) {
        ClearInspectorValues(texts);
    } else {
        // Widened before adding 1, so the last 32-bit index, 4294967295, shows as 4294967296 and
        // not as 0.
        texts.position = std::to_string(std::uint64_t{event.ViewIndex(true)} + 1);
        texts.position += event.Type() == qvx::common::EventDataA ? " / A" : " / B";
        // One buffer serves all four calls; each result is stored in its own string before the
        // next call reuses the buffer.
        char buffer[kCellTextSize];
        const std::uint16_t value = event.Data();
        texts.decimal = FormatByteText(buffer, value, ByteTextDecimal, 0);
        texts.hex = FormatByteText(buffer, value, ByteTextHex, 0);
        texts.ascii = NamedCharacterText(buffer, value);
        texts.binary = FormatByteText(buffer, value, ByteTextBinary, 0);
    }
    const Neighbours around = FindViewNeighbours(event, view, events, info);
    texts.previous = around.previous.IsValid() ? SpanText(around.previous.Timestamp(), event.Timestamp()) : kNoMore;
    texts.next = around.next.IsValid() ? SpanText(event.Timestamp(), around.next.Timestamp()) : kNoMore;
}

} // namespace qvx::app::dataview
