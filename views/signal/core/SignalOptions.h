#pragma once
// The signal view's state as command-line options: the rows of its option
// table, how the start-up turns them into argument-map entries, and how the
// frame reads them back (each text checked on its own; what does not read is
// skipped) and writes them.

#include "viewer/frame/core/ArgumentMap.h"
#include "views/signal/core/SignalRows.h"

#include <wx/cmdline.h>

#include <cstdint>
#include <optional>

namespace qvx::app::signal {

// The rows beyond the ones every view has (g, h, l, m, s, x).
void AddSignalOptions(wxCmdLineParser& parser);
// The entries the start-up makes: defaults for cursors, offset, order and
// sync mode, opacities only within 0..100, -y held to 10..100.
void StoreSignalOptions(const wxCmdLineParser& parser, ArgumentMap& map);

// The view state that the frame writes and reads back.
struct SignalViewOptions {
    std::optional<long> syncMode;
    std::optional<std::int64_t> cursor[2];
    std::optional<long> cursorLinked;
    std::optional<std::int64_t> offset;
    std::optional<std::int64_t> timeBase;
    std::optional<long> yScale;
    std::optional<long> opacityRegion;
    std::optional<long> opacitySelection;
    std::optional<long> opacityDataFrame;
    wxString backgroundColour;
    wxString gridColour;
    std::optional<long> gridEnabled;
    wxString signalColours;
    wxString signalOrder;
    std::optional<long> dataFrames;
};

// Reads each entry by its rule: the sync mode and -y by the leading number
// (0 for a text without one), 64-bit values and the other numbers only when
// the whole text is one.
SignalViewOptions ReadSignalOptions(const ArgumentMap& map);
// The display part of the options into the settings, in the order the view
// reads them: opacities (percent), paper and grid colour of every row, the grid
// switch, the signal colours, then the order (colours go by line number, so
// they are read while every row still shows its own line), the data frames.
void ApplyDisplayOptions(const SignalViewOptions& options, DisplaySettings& settings,
                         const ColourParser& parse = ParseHtmlColourText);

// What the frame writes besides the display settings.
struct SignalStateOptions {
    int syncMode = 1;
    std::int64_t cursor[2] = {0, 0};
    bool cursorLinked = false;
    std::int64_t offset = 0;
    std::int64_t timeBase = 1;
    int yScale = 100;
};
void WriteSignalOptions(const SignalStateOptions& state, const DisplaySettings& settings, ArgumentMap& map);

// The sync mode as the view takes it: 0 lock, 1 auto, 2 sync; any other
// value is the default, auto.
int CheckedSyncMode(long mode);
// -y within 10..100, else 100.
int CheckedYScale(long value);

} // namespace qvx::app::signal
