/*
 * Builds the status bar's texts for the cursor, the selection and the marker from the timestamps
 * and numbers of the events handed in. The functions keep no state; spans of time go through
 * SpanText, while the cursor's wall-clock time has its own formatting. Counts come from event
 * numbers.
 */
#include "views/event/core/StatusTexts.h"

#include "libqvxcommon/core/TimeSpan.h"
#include "libqvxcommon/files/Catalogue.h"

#include <utility>

namespace qvx::app::eventview {

using qvx::common::Translated;

namespace {

std::string SpanText(std::uint64_t ns)
{
    qvx::common::TimeSpanNs span;
    span.SetNanoseconds(ns);
    return span.ToText();
}

} // namespace

std::string CursorTimeText(std::uint32_t startSeconds, std::int32_t offset, const LogEvent& event)
{
    const std::uint64_t ns = event.Timestamp();
    // Summed in signed 64 bits because the offset may be negative; a sum below 0 is shown as
    // second 0, so start 100 with offset -200 and an event at 5 s gives -95 and then 0.
    const std::int64_t wall = static_cast<std::int64_t>(startSeconds) + offset +
        static_cast<std::int64_t>(ns / qvx::common::kNanosecondsPerSecond);
    qvx::common::TimeSpanNs span;
    span.SetNanoseconds(static_cast<std::uint64_t>(wall < 0 ? 0 : wall) * qvx::common::kNanosecondsPerSecond);
    std::string text = span.FormatLocale();
    text += " +0.";
    const auto remainder = static_cast<std::int32_t>(ns % qvx::common::kNanosecondsPerSecond);
    if (remainder != 0) {
        qvx::common::AppendFractionDigits(remainder, 9, text);
        text += 's';
    }
    return text;
}

std::string SelectionText(const LogEvent& firstEvent, const LogEvent& lastEvent)
{
    const LogEvent* a = &firstEvent;
    const LogEvent* b = &lastEvent;
    if (b->Number() < a->Number())
        std::swap(a, b);
    std::string text = Translated("Selected: ");
    if (!(*a == *b))
        text += SpanText(a->Timestamp()) + "...";
    text += SpanText(b->Timestamp());
    text += Translated(", Events: ");
    // Both ends count, so events 5 and 9 give 5; a needs the lower number, or the unsigned
    // difference would wrap.
    text += std::to_string(std::uint64_t{b->Number()} - a->Number() + 1);
    return text;
}

std::string MarkerOffsetText(const LogEvent& marker, const LogEvent& cursor)
{
    std::string text = Translated("Marker offset: ");
    if (cursor.Timestamp() >= marker.Timestamp())
        text += SpanText(cursor.Timestamp() - marker.Timestamp());
    else
        text += "-" + SpanText(marker.Timestamp() - cursor.Timestamp());
    const std::uint32_t from = marker.Number();
    const std::uint32_t to = cursor.Number();
    text += Translated(", Events: ");
    // The smaller number is taken from the larger since both are unsigned: marker 10 and cursor 7
    // give 4, without a sign.
    text += std::to_string(std::uint64_t{from > to ? from - to : to - from} + 1);
    return text;
}

} // namespace qvx::app::eventview
