/*
 * Turns a log event, together with the one before it where changes matter, into what a row of the
 * event list shows: icons, texts, text colour and level traces. Line changes run through one
 * chain: LineStateOf gives the state of a line, TransitionCode folds the states of two events into
 * a code from 0 to 8, and that code picks the mark in AlterationText and the shape in
 * LevelTraceFor. Nothing is kept between calls, so the caller supplies the previous event.
 */
#include "views/event/core/EventCells.h"

#include "libqvxcommon/core/LogEvent.h"
#include "libqvxcommon/core/TimeSpan.h"
#include "viewer/text/ByteText.h"

#include <wx/intl.h>

namespace qvx::app::eventview {

namespace {

std::string SpanText(std::uint64_t ns)
{
    qvx::common::TimeSpanNs span;
    span.SetNanoseconds(ns);
    return span.ToText();
}

// Looks at the low two bits alone. wxTRANSLATE merely marks the text for the catalogue;
// AlterationText does the translation when it builds the cell.
const char* ErrorText(unsigned error)
{
    switch (error & 3) {
        case 1: return wxTRANSLATE("!Frame");
        case 2: return wxTRANSLATE("!Parity");
        case 3: return wxTRANSLATE("!Break");
        default: return "";
    }
}

// Marks of the six changes (codes 3..8).
const char kChangeMarks[] = {'+', '-', '-', '!', '+', '!'};

} // namespace

RowIcons IconsOf(const LogEvent& event)
{
    RowIcons icons;
    switch (event.Type()) {
        case qvx::common::EventDataA:
        case qvx::common::EventDataB:
            // The event type itself serves as the icon index, so IconDataA and IconDataB must keep
            // the numbers of the two data types.
            icons.first = event.Type();
            switch (event.Error()) {
                case 1: icons.second = IconFrameError; break;
                case 2: icons.second = IconParityError; break;
                case 3: icons.second = IconBreak; break;
                default: break;
            }
            break;
        case qvx::common::EventLineState:
        case 3: icons.first = IconLineState; break;
        case qvx::common::EventGap: icons.second = event.Data() == 0 ? IconOverrunBegin : IconOverrunEnd; break;
        default: break;
    }
    return icons;
}

int LineStateOf(const LogEvent& event, int line)
{
    // The trace symbols number the levels: 0 not driven, 1 clear (+1), 2 set (-1).
    const int level = qvx::common::LineLevel(event.ValidState(), event.LogicState(), line);
    return level < 0 ? 2 : level;
}

int TransitionCode(const LogEvent& current, const LogEvent& previous, int line)
{
    // Row is the current state, column the previous one; the diagonal holds the unchanged codes 0,
    // 1, 2. A line going from 1 (driven at 0) to 2 (driven at 1) reads index 3 * 2 + 1 = 7, which
    // is code 5.
    static const int kCodes[9] = {0, 6, 8, 3, 1, 7, 4, 5, 2};
    return kCodes[3 * LineStateOf(current, line) + LineStateOf(previous, line)];
}

AlterationColour AlterationColourOf(const LogEvent& event)
{
    switch (event.Type()) {
        case qvx::common::EventDataA: return AlterationColour::InputA;
        case qvx::common::EventDataB: return AlterationColour::InputB;
        default: return AlterationColour::Row;
    }
}

std::string NumberText(const LogEvent& event)
{
    return std::to_string(event.Number());
}

std::string TimestampText(const LogEvent& event)
{
    return SpanText(event.Timestamp());
}

std::string DtText(const LogEvent& current, const LogEvent& previous)
{
    // Times of a record only grow; an older event below gives a wrapped span,
    // as the unsigned difference says.
    return SpanText(current.Timestamp() - previous.Timestamp());
}

std::string AlterationText(const LogEvent& current, const LogEvent& previous, const SignalNames& names)
{
    std::string text;
    const unsigned type = current.Type();
    if (type == qvx::common::EventDataA || type == qvx::common::EventDataB) {
        char buffer[ByteTextBufferSize];
        const std::uint16_t d = current.Data();
        text += FormatByteText(buffer, d, ByteTextDecimal, 0);
        text += " 0x";
        text += FormatByteText(buffer, d, ByteTextHex, 0);
        text += " '";
        text += FormatByteText(buffer, d, ByteTextCharacter, ByteTextControlNames);
        text += "' ";
        const char* error = ErrorText(current.Error());
        if (*error != '\0')
            text += wxGetTranslation(error).utf8_string();
        return text;
    }
    if (type == qvx::common::EventGap) {
        if (current.Data() == 0)
            return "Beginning Fifo overrun...";
        // The gap length is stored in units of 8 ms: a value of 5 reads "40ms".
        return "End of Fifo overrun after " + std::to_string(current.Data() * 8u) + "ms";
    }
    for (int line = 0; line < 8; ++line) {
        // Codes below 3 mean the line did not change, so it gets no text; the others index the
        // marks from 0. Code 5 takes mark 2, a "-".
        const int code = TransitionCode(current, previous, line);
        if (code < 3)
            continue;
        text += kChangeMarks[code - 3];
        text += names[static_cast<std::size_t>(line)];
        text += ' ';
    }
    return text;
}

// With x 0, y 0, width 40 and height 20 the tracks lie at 6, 20 and 34 and the step at y 10. Code
// 5 then runs (34,0), (34,10), (6,10), (6,20). An unknown code leaves count at 0, so there is
// nothing to draw.
LevelTrace LevelTraceFor(int code, int x, int y, int width, int height)
{
    const int left = x + 6;
    const int middle = x + width / 2;
    const int right = x + width - 6;
    const int top = y;
    const int half = y + height / 2;
    const int bottom = y + height;
    LevelTrace trace;
    auto two = [&trace](int track, int from, int to) {
        trace.points[0] = {track, from};
        trace.points[1] = {track, to};
        trace.count = 2;
    };
    // The upper half runs on the track of the previous state, the lower half on that of the
    // current one.
    auto step = [&trace, top, half, bottom](int before, int after) {
        trace.points = {TracePoint{before, top}, TracePoint{before, half}, TracePoint{after, half},
                        TracePoint{after, bottom}};
        trace.count = 4;
    };
    switch (code) {
        case 0: two(middle, top, bottom); break;
        case 1: two(right, top, bottom); break;
        case 2: two(left, top, bottom); break;
        case 3: step(middle, right); break;
        case 4: step(middle, left); break;
        case 5: step(right, left); break;
        case 6: step(right, middle); break;
        case 7: step(left, right); break;
        case 8: step(left, middle); break;
        default: break;
    }
    return trace;
}

} // namespace qvx::app::eventview
