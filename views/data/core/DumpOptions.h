#pragma once

#include "views/data/core/ColourRule.h"

namespace qvx::app {
class ArgumentMap;
}

namespace qvx::app::dataview {

// The display settings of the dump without its fonts: what the layout and
// colours pages edit and what the view stores as its options.
struct DumpOptions {
    static constexpr int kMinColumns = 1;
    static constexpr int kMaxColumns = 256;
    static constexpr int kDefaultColumns = 16;

    enum DataFormat { DataHex = 0, DataDecimal = 1, DataAscii = 2 };
    enum AddressFormatKind { AddressHex = 0, AddressDecimal = 1 };

    int columns = kDefaultColumns; // data columns (the dump has one more: the ASCII column)
    int dataFormat = DataHex;
    int addressFormat = AddressHex;
    bool asciiDotFilter = true;
    bool nameControlChars = false;
    ColourRules colourRules{};

    // Rules 0..3; another index reads a default rule and stores nothing.
    ColourRule GetColourRule(int index) const;
    void SetColourRule(int index, const ColourRule& rule);

    friend bool operator==(const DumpOptions&, const DumpOptions&) = default;
};

// The option keys of these settings in the view's argument map.
inline constexpr const char* kColumnsKey = "-c";
inline constexpr const char* kAddressFormatKey = "-a";
inline constexpr const char* kDataFormatKey = "-d";
inline constexpr const char* kDotFilterKey = "--ascii-dot-filter=";
inline constexpr const char* kControlNamesKey = "--name-control-chars=";
inline constexpr const char* kColourRulesKey = "--colour-rules=";

// Writes -c, -a, -d, the two flags and the colour rules.
void SaveDumpOptions(const DumpOptions& options, ArgumentMap& map);
// Reads them back by the leading-digits rule. A value outside its range
// (columns 1..256, address format 0..1, data format 0..2) leaves the setting
// as it was, so no stored text can put a control or the grid out of range.
void LoadDumpOptions(const ArgumentMap& map, DumpOptions& options);

// The leading-digits rule of the stored options: an empty or unreadable text
// is 0, leading digits (after an optional sign) count, the rest is ignored.
long ReadStoredNumber(const ArgumentMap& map, const char* key);

} // namespace qvx::app::dataview
