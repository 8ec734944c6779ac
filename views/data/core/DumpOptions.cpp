/*
 * Moves the dump's display settings to and from the view's argument map. Saving writes every
 * setting as a number or text under its own key; loading parses the numbers leniently and takes
 * over a column count or format only when it is in range.
 */
#include "views/data/core/DumpOptions.h"

#include "libqvxcommon/core/ArgumentText.h"
#include "libqvxcommon/core/NumberText.h"
#include "viewer/frame/core/ArgumentMap.h"

#include <climits>

namespace qvx::app::dataview {

ColourRule DumpOptions::GetColourRule(int index) const
{
    return index >= 0 && index < kColourRuleCount ? colourRules[static_cast<std::size_t>(index)] : ColourRule();
}

void DumpOptions::SetColourRule(int index, const ColourRule& rule)
{
    if (index >= 0 && index < kColourRuleCount)
        colourRules[static_cast<std::size_t>(index)] = rule;
}

long ReadStoredNumber(const ArgumentMap& map, const char* key)
{
    const std::int64_t value = qvx::common::ParseLeadingInt64(map.Get(key).utf8_string());
    // Clamping matters where long has 32 bits: a stored 4294967312 would otherwise wrap to 16 and
    // pass as a valid column count.
    return value > LONG_MAX ? LONG_MAX : value < LONG_MIN ? LONG_MIN : static_cast<long>(value);
}

void SaveDumpOptions(const DumpOptions& options, ArgumentMap& map)
{
    map.SetNumber(kColumnsKey, options.columns);
    map.SetNumber(kAddressFormatKey, options.addressFormat);
    map.SetNumber(kDataFormatKey, options.dataFormat);
    map.SetNumber(kDotFilterKey, options.asciiDotFilter ? 1 : 0);
    map.SetNumber(kControlNamesKey, options.nameControlChars ? 1 : 0);
    map.Set(kColourRulesKey, wxString::FromUTF8(ColourRulesText(options.colourRules)));
}

void LoadDumpOptions(const ArgumentMap& map, DumpOptions& options)
{
    const long columns = ReadStoredNumber(map, kColumnsKey);
    // An empty text reads as 0, which is below the minimum and keeps the present columns. For the
    // two formats below, 0 is a valid value and selects hex.
    if (columns >= DumpOptions::kMinColumns && columns <= DumpOptions::kMaxColumns)
        options.columns = static_cast<int>(columns);
    const long address = ReadStoredNumber(map, kAddressFormatKey);
    if (address >= DumpOptions::AddressHex && address <= DumpOptions::AddressDecimal)
        options.addressFormat = static_cast<int>(address);
    const long data = ReadStoredNumber(map, kDataFormatKey);
    if (data >= DumpOptions::DataHex && data <= DumpOptions::DataAscii)
        options.dataFormat = static_cast<int>(data);
    // The flags have no range test: 0 is off and any other number is on.
    options.asciiDotFilter = ReadStoredNumber(map, kDotFilterKey) != 0;
    options.nameControlChars = ReadStoredNumber(map, kControlNamesKey) != 0;
    // Without a stored entry the present colour rules stay.
    if (map.Has(kColourRulesKey))
        LoadColourRulesText(qvx::common::DecodeArgumentValue(map.Get(kColourRulesKey).utf8_string()),
                            options.colourRules);
}

} // namespace qvx::app::dataview
