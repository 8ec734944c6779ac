#pragma once

#include "libqvxcommon/core/LogEvent.h"

#include <array>
#include <cstdint>
#include <string>

namespace qvx::app::eventview {

using qvx::common::LogEvent;

// The columns of the event list.
enum EventColumn : int {
    ColumnType = 0,
    ColumnNumber = 1,
    ColumnTimestamp = 2,
    ColumnDt = 3,
    ColumnAlteration = 4,
    ColumnFirstLine = 5, // lines 0..7 in columns 5..12
    EventColumnCount = 13,
};

// The nine row icons, in the provider's order.
enum EventIcon : int {
    IconNone = -1,
    IconDataA = 0,
    IconDataB = 1,
    IconLineState = 2,
    IconFrameError = 3,
    IconParityError = 4,
    IconBreak = 5,
    IconOverrunBegin = 6,
    IconOverrunEnd = 7,
    IconTimeMarker = 8,
    EventIconCount = 9,
};

struct RowIcons {
    int first = IconNone;
    int second = IconNone;
};
RowIcons IconsOf(const LogEvent& event);

// 0 the line is not driven, 1 driven at 0, 2 driven at 1.
int LineStateOf(const LogEvent& event, int line);
// 0, 1, 2: unchanged (not driven, 0, 1); 3..8 the six changes.
int TransitionCode(const LogEvent& current, const LogEvent& previous, int line);

// The colour of a row's change text: the list's own, red for input A, blue for B.
enum class AlterationColour { Row, InputA, InputB };
AlterationColour AlterationColourOf(const LogEvent& event);

using SignalNames = std::array<std::string, 8>;

// The cell texts (UTF-8). A character: "65 0x41 'A' " and the error; a fifo
// overrun: its beginning or its end with the gap's length; a line state: the
// mark and name of every line that changed.
std::string NumberText(const LogEvent& event);
std::string TimestampText(const LogEvent& event);
std::string DtText(const LogEvent& current, const LogEvent& previous);
std::string AlterationText(const LogEvent& current, const LogEvent& previous, const SignalNames& names);

// The level trace of one line in a cell: the upper half the state before the
// event, the lower half at it; a line at 1 on the left track, at 0 on the
// right, not driven in the middle.
struct TracePoint {
    int x;
    int y;
};
struct LevelTrace {
    std::array<TracePoint, 4> points{};
    int count = 0;
};
LevelTrace LevelTraceFor(int code, int x, int y, int width, int height);

} // namespace qvx::app::eventview
