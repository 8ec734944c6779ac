/*
 * Declares the data view's command line options and moves their values into the argument map.
 * AddDataViewOptions has to run before the parser parses, and StoreDataViewOptions afterwards.
 * Numbers with a range pass through StoreInRange, which drops or replaces what lies outside it,
 * and texts through StoreText, which stores them encoded. The two language functions check a
 * language number and turn it back into an argument.
 */
#include "views/data/core/DataViewOptions.h"

#include "libqvxcommon/core/ArgumentText.h"
#include "viewer/frame/core/ArgumentMap.h"
#include "views/data/core/DumpOptions.h"

#include <climits>

namespace qvx::app::dataview {

namespace {

// A number option into the map when it was given and lies in low..high;
// otherwise the fallback when there is one.
void StoreInRange(const wxCmdLineParser& parser, const wxString& name, ArgumentMap& map, const wxString& key, long low,
                  long high, const long* fallback)
{
    long value = 0;
    // A value out of range is treated like a missing one: "-d 5" has no fallback, so the map keeps
    // whatever it held under that key.
    if (parser.Found(name, &value) && value >= low && value <= high)
        map.SetNumber(key, value);
    else if (fallback != nullptr)
        map.SetNumber(key, *fallback);
}

void StoreText(const wxCmdLineParser& parser, const wxString& name, ArgumentMap& map, const wxString& key)
{
    wxString text;
    if (parser.Found(name, &text)) {
        // Decoding first lets a text that comes in already encoded end up encoded once and not
        // twice.
        const std::string plain = qvx::common::DecodeArgumentValue(text.utf8_string());
        map.Set(key, wxString::FromUTF8(qvx::common::EncodeArgumentValue(plain)));
    }
}

} // namespace

void AddDataViewOptions(wxCmdLineParser& parser)
{
    // The value type has to fit the reader: StoreInRange asks the parser for a number and
    // StoreText for a string, and wxWidgets asserts when the types differ.
    parser.AddOption("a", "addressformat", "Format hex:0, dec:1", wxCMD_LINE_VAL_NUMBER);
    parser.AddLongOption("ascii-dot-filter", "0:off, all characters, 1:not printable as dot (default)",
                         wxCMD_LINE_VAL_NUMBER);
    parser.AddOption("c", "columns", "number of columns", wxCMD_LINE_VAL_NUMBER);
    parser.AddOption("d", "dataformat", "Data format hex:0, dec:1 or ascii:2", wxCMD_LINE_VAL_NUMBER);
    parser.AddLongOption("system-font", "Use the mono space system font for the data display", wxCMD_LINE_VAL_NUMBER);
    parser.AddLongOption("font", "Use the given font for the data display", wxCMD_LINE_VAL_STRING);
    parser.AddOption("i", "index", "cursor index relative to view offset", wxCMD_LINE_VAL_NUMBER);
    parser.AddLongOption("name-control-chars", "0:no (default), 1:yes", wxCMD_LINE_VAL_NUMBER);
    parser.AddOption("o", "offset", "View address offset", wxCMD_LINE_VAL_NUMBER);
    parser.AddOption("r", "colour-rules", "colorize certain byte (ranges)", wxCMD_LINE_VAL_STRING);
    parser.AddOption("t", "template", "'template expression'", wxCMD_LINE_VAL_STRING);
}

void StoreDataViewOptions(const wxCmdLineParser& parser, ArgumentMap& map)
{
    constexpr long kOne = 1;
    constexpr long kZero = 0;
    constexpr long kColumns = DumpOptions::kDefaultColumns;
    StoreInRange(parser, "a", map, kAddressFormatKey, 0, 1, nullptr);
    StoreInRange(parser, "ascii-dot-filter", map, kDotFilterKey, 0, 1, &kOne);
    StoreInRange(parser, "c", map, kColumnsKey, DumpOptions::kMinColumns, DumpOptions::kMaxColumns, &kColumns);
    StoreInRange(parser, "d", map, kDataFormatKey, 0, 2, nullptr);
    StoreInRange(parser, "system-font", map, "--system-font=", 0, 1, nullptr);
    StoreText(parser, "font", map, "--font=");
    StoreInRange(parser, "i", map, "-i", 0, LONG_MAX, nullptr);
    StoreInRange(parser, "name-control-chars", map, kControlNamesKey, 0, 1, nullptr);
    StoreText(parser, "colour-rules", map, kColourRulesKey);
    // "s" here and "m" below are not added by AddDataViewOptions. They must be registered
    // elsewhere before this runs, as Found asserts on an unknown option.
    StoreInRange(parser, "s", map, "-s", 0, 2, &kOne);
    StoreText(parser, "t", map, "-t");
    StoreInRange(parser, "m", map, "-m", 0, 2, &kZero);
    // The offset has no range, so a negative one is stored too.
    long offset = 0;
    if (parser.Found("o", &offset))
        map.SetNumber("-o", offset);
}

std::int32_t DataViewLanguage(long value, bool given)
{
    // The range is checked on the long, before the cast to 32 bits, so a large number cannot be
    // cut down to a valid one.
    return given && value >= 0 && value <= 2 ? static_cast<std::int32_t>(value) : kNoLanguage;
}

std::string DataViewLanguageArgument(std::int32_t language)
{
    // kNoLanguage is -1, which falls outside the range and gives the empty text. The leading blank
    // lets the result be appended straight to other arguments.
    return language >= 0 && language <= 2 ? " -l" + std::to_string(language) : std::string();
}

} // namespace qvx::app::dataview
