#pragma once

#include "switch/model/Circuit.h"

#include <memory>
#include <string>
#include <vector>

namespace qvx::app::sw {

// Ids of the palette items and the line menus.
namespace palette {
inline constexpr int kInput = 6044;
inline constexpr int kOutput = 6045;
inline constexpr int kDataIn = 6001;
inline constexpr int kDataOut = 6002;
inline constexpr int kInverter = 6003;
inline constexpr int kText = 6005;
inline constexpr int kSwitch = 6006;
inline constexpr int kKey = 6007;
inline constexpr int kHigh = 6024;
inline constexpr int kLow = 6025;
inline constexpr int kOff = 6026;
inline constexpr int kFirstInputLine = 6046;
inline constexpr int kFirstOutputLine = 6054;
} // namespace palette

// A part the palette item with this id makes at the position, named by the circuit's
// next name; null for the text item (it needs the text dialog), for an unknown id
// and for "Data In"/"Data Out" while both channels have their part. The name counter
// moves only when a part is made.
std::unique_ptr<wxPartDecal> MakePalettePart(int id, Circuit& circuit, Point position);

// "Data Out" is offered while a transmitter channel is free, "Data In" likewise.
bool DataOutOffered();
bool DataInOffered();

// One entry of the pop-up menu of free lines.
struct LineMenuEntry {
    int id = 0;
    std::string label; // alias and pin label, " [B:2]" and the like
};
// The lines without an input (or output) part, in the table's order.
std::vector<LineMenuEntry> LineMenuEntries(bool forOutput);
// The line part of a menu entry id (6046.. inputs, 6054.. outputs); null otherwise.
std::unique_ptr<wxPartDecal> MakeLinePart(int id, Circuit& circuit, Point position);

// "Add part decal INPUT +5V", "Add part decal DRIVER " and the like (the words translated).
std::string AddPartLogText(const wxPartDecal& part);

} // namespace qvx::app::sw
