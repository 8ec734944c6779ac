/*
 * Carries the signal view's state between the command line, the argument map and the display
 * settings. At start-up the options are registered, then parsed and stored as map entries; later
 * the entries are read into optional values, and the display part of these is applied to the
 * settings. Writing goes the other way, from state and settings into the same map keys. Nothing is
 * kept here between calls, so the key texts, with their trailing '=', are what ties storing,
 * reading and writing together.
 */
#include "views/signal/core/SignalOptions.h"

#include "libqvxcommon/core/NumberText.h"

#include <climits>

namespace qvx::app::signal {

using qvx::common::ParseDecimal;
using qvx::common::ParseLeadingInt64;

void AddSignalOptions(wxCmdLineParser& parser)
{
    parser.AddOption("b", "timebase", "timebase in nanoseconds", wxCMD_LINE_VAL_NUMBER);
    parser.AddLongOption("background-colour", "colour of the background in html syntax", wxCMD_LINE_VAL_STRING);
    // Cursors and offset are text options because a number option yields a long, which has 32 bits
    // on Windows. Whole() later parses the text as a 64-bit value.
    parser.AddLongOption("cursor1", "cursor1 position in nanoseconds", wxCMD_LINE_VAL_STRING);
    parser.AddLongOption("cursor2", "cursor2 position in nanoseconds", wxCMD_LINE_VAL_STRING);
    parser.AddLongOption("cursor-linked", "cursor linked 0:no, 1:yes", wxCMD_LINE_VAL_NUMBER);
    parser.AddLongOption("data-frames", "Enables the data frame for each channel, low byte A, high byte B",
                         wxCMD_LINE_VAL_NUMBER);
    parser.AddLongOption("grid-colour", "colour of the grid in html syntax", wxCMD_LINE_VAL_STRING);
    parser.AddLongOption("grid-enabled", "grid enabled 0:no, 1:yes", wxCMD_LINE_VAL_NUMBER);
    parser.AddOption("o", "offset", "signal offset in ns", wxCMD_LINE_VAL_STRING);
    parser.AddLongOption("opacity-region", "Region opacity in percent 0 to 100", wxCMD_LINE_VAL_NUMBER);
    parser.AddLongOption("opacity-selection", "Selection opacity in percent 0 to 100", wxCMD_LINE_VAL_NUMBER);
    parser.AddLongOption("opacity-dataframe", "Data frame opacity in percent 0 to 100", wxCMD_LINE_VAL_NUMBER);
    parser.AddLongOption("signal-colours",
                         "signal colours as a list in html notation like: --signal-colours=#FF0000,#FFFF00,...",
                         wxCMD_LINE_VAL_STRING);
    parser.AddOption("S", "signal-order", "signal order (for example -1:3:2:-4:5:6:-7:-8), negative means hidden",
                     wxCMD_LINE_VAL_STRING);
    parser.AddOption("y", "yscale", "signal amplitude scale 10...100%", wxCMD_LINE_VAL_NUMBER);
}

void StoreSignalOptions(const wxCmdLineParser& parser, ArgumentMap& map)
{
    long number = 0;
    wxString text;
    if (parser.Found("b", &number))
        map.SetNumber("-b", number);
    if (parser.Found("background-colour", &text))
        map.Set("--background-colour=", text);
    // The entry is made even without the option, so a later read finds 0 instead of nothing.
    // Found() fills text before the chosen branch reads it, which is why one variable can serve
    // all the options.
    map.Set("--cursor1=", parser.Found("cursor1", &text) ? text : wxString("0"));
    map.Set("--cursor2=", parser.Found("cursor2", &text) ? text : wxString("0"));
    // Any positive number counts as linked: 5 is stored as 1, -1 as 0.
    if (parser.Found("cursor-linked", &number))
        map.SetNumber("--cursor-linked=", number > 0 ? 1 : 0);
    if (parser.Found("data-frames", &number))
        map.SetNumber("--data-frames=", number);
    if (parser.Found("grid-colour", &text))
        map.Set("--grid-colour=", text);
    if (parser.Found("grid-enabled", &number))
        map.SetNumber("--grid-enabled=", number);
    map.Set("-o", parser.Found("o", &text) ? text : wxString("0"));
    // A percentage outside 0..100 is not clamped but makes no entry: 100 is stored, 101 is
    // dropped. The option name plus "--" and "=" has to give the key ReadSignalOptions asks for.
    for (const char* name : {"opacity-region", "opacity-selection", "opacity-dataframe"})
        if (parser.Found(name, &number) && number >= 0 && number <= 100)
            map.SetNumber(wxString("--") + name + "=", number);
    map.Set("-S", parser.Found("S", &text) ? text : wxString("1:2:3:4:5:6:7:8"));
    // AddSignalOptions does not register "s"; it belongs to the rows every view has, and must be
    // in the parser as a number option before this call.
    map.SetNumber("-s", parser.Found("s", &number) ? number : 1);
    if (parser.Found("signal-colours", &text))
        map.Set("--signal-colours=", text);
    // An out-of-range scale is replaced, not clamped to the nearer end: 5 is stored as 100.
    if (parser.Found("y", &number))
        map.SetNumber("-y", CheckedYScale(number));
}

namespace {

std::optional<std::int64_t> Whole(const ArgumentMap& map, const char* key)
{
    if (!map.Has(key))
        return std::nullopt;
    return ParseDecimal(map.Get(key).utf8_string());
}

std::optional<long> WholeLong(const ArgumentMap& map, const char* key)
{
    const std::optional<std::int64_t> v = Whole(map, key);
    // The check matters where long has 32 bits: there 3000000000 reads as no value instead of
    // being cut to some other number.
    if (!v || *v < LONG_MIN || *v > LONG_MAX)
        return std::nullopt;
    return static_cast<long>(*v);
}

std::optional<long> Leading(const ArgumentMap& map, const char* key)
{
    if (!map.Has(key))
        return std::nullopt;
    // Clamping comes before the cast so that the result fits a long of 32 bits too: 3000000000
    // becomes 2147483647.
    const std::int64_t v = ParseLeadingInt64(map.Get(key).utf8_string());
    return static_cast<long>(v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : v);
}

} // namespace

SignalViewOptions ReadSignalOptions(const ArgumentMap& map)
{
    SignalViewOptions o;
    // Sync mode and scale come back as read, without a range check; CheckedSyncMode and
    // CheckedYScale bring such values into range.
    o.syncMode = Leading(map, "-s");
    o.cursor[0] = Whole(map, "--cursor1=");
    o.cursor[1] = Whole(map, "--cursor2=");
    // This one is read by its leading number as well, unlike the grid switch, which needs the
    // whole text to be a number.
    o.cursorLinked = Leading(map, "--cursor-linked=");
    o.offset = Whole(map, "-o");
    o.timeBase = Whole(map, "-b");
    o.yScale = Leading(map, "-y");
    o.opacityRegion = WholeLong(map, "--opacity-region=");
    o.opacitySelection = WholeLong(map, "--opacity-selection=");
    o.opacityDataFrame = WholeLong(map, "--opacity-dataframe=");
    // Colours and the signal order stay text at this stage; ApplyDisplayOptions parses them.
    o.backgroundColour = map.Get("--background-colour=");
    o.gridColour = map.Get("--grid-colour=");
    o.gridEnabled = WholeLong(map, "--grid-enabled=");
    o.signalColours = map.Get("--signal-colours=");
    o.signalOrder = map.Get("-S");
    o.dataFrames = WholeLong(map, "--data-frames=");
    return o;
}

void ApplyDisplayOptions(const SignalViewOptions& o, DisplaySettings& settings, const ColourParser& parse)
{
    // An option without a value leaves its setting as it is. Percent becomes a fraction, 25 giving
    // 0.25.
    if (o.opacityRegion)
        settings.SetRegionOpacity(static_cast<float>(*o.opacityRegion / 100.0));
    if (o.opacitySelection)
        settings.SetSelectionOpacity(static_cast<float>(*o.opacitySelection / 100.0));
    if (o.opacityDataFrame)
        settings.SetDataFrameOpacity(static_cast<float>(*o.opacityDataFrame / 100.0));
    // The default parser turns down an empty text, so without a readable colour the present one
    // stays.
    if (const std::optional<Rgb> paper = parse(o.backgroundColour))
        settings.SetPaperColour(*paper);
    if (const std::optional<Rgb> grid = parse(o.gridColour))
        settings.SetGridColour(*grid);
    if (o.gridEnabled)
        settings.SetGrid(*o.gridEnabled != 0);
    SignalColoursFromText(settings, o.signalColours, parse);
    // The result is not needed: an order that does not read leaves the rows untouched.
    SignalOrderFromText(o.signalOrder.utf8_string(), settings.Rows());
    // The mask can only switch data frames on, and its bits go by row position, not by line
    // number.
    if (o.dataFrames)
        DataFramesFromMask(settings, static_cast<std::uint32_t>(*o.dataFrames));
}

void WriteSignalOptions(const SignalStateOptions& state, const DisplaySettings& settings, ArgumentMap& map)
{
    // The cast makes the argument match %lld whichever type std::int64_t is on the platform.
    auto number = [&](const char* key, std::int64_t v) {
        map.Set(key, wxString::Format("%lld", static_cast<long long>(v)));
    };
    number("-s", state.syncMode);
    number("--cursor1=", state.cursor[0]);
    number("--cursor2=", state.cursor[1]);
    number("--cursor-linked=", state.cursorLinked ? 1 : 0);
    number("-o", state.offset);
    number("-b", state.timeBase);
    map.Set("-S", wxString::FromUTF8(SignalOrderToText(settings.Rows())));
    number("-y", state.yScale);
    map.Set("--background-colour=", wxString::FromUTF8(HtmlColourText(settings.GetPaperColour())));
    map.Set("--grid-colour=", wxString::FromUTF8(HtmlColourText(settings.GetGridColour())));
    number("--grid-enabled=", settings.GetGrid() ? 1 : 0);
    map.Set("--signal-colours=", wxString::FromUTF8(SignalColoursToText(settings)));
    number("--opacity-region=", SliderFromOpacity(settings.GetRegionOpacity()));
    number("--opacity-selection=", SliderFromOpacity(settings.GetSelectionOpacity()));
    number("--opacity-dataframe=", SliderFromOpacity(settings.GetDataFrameOpacity()));
    number("--data-frames=", DataFramesToMask(settings));
}

int CheckedSyncMode(long mode)
{
    return mode >= 0 && mode <= 2 ? static_cast<int>(mode) : 1;
}

int CheckedYScale(long value)
{
    // A text without a number, which Leading() reads as 0, therefore ends up as 100 here.
    return value >= 10 && value <= 100 ? static_cast<int>(value) : 100;
}

} // namespace qvx::app::signal
