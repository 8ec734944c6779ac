/*
 * Builds the parts a user picks from the palette and the line menus and holds back those already
 * in use. What is in use is asked anew on each call and not remembered here, so a part may be
 * taken between showing a menu and choosing from it; the making functions therefore check again
 * and return null. A line's menu id is a base plus its table index, which LineMenuEntries adds and
 * MakeLinePart subtracts.
 */
#include "switch/core/PaletteRules.h"

#include "switch/model/DataDecals.h"
#include "switch/model/LineDecals.h"
#include "switch/model/LineLabelTable.h"
#include "switch/model/SignalDecals.h"
#include "switch/model/Translate.h"

namespace qvx::app::sw {

namespace {

// Takes the counting function as an argument, so one test serves both data directions.
bool ChannelFree(int (*count)(int), int channel)
{
    return count(channel) == 0;
}

} // namespace

bool DataOutOffered()
{
    return ChannelFree(DataOutCount, 0) || ChannelFree(DataOutCount, 1);
}

bool DataInOffered()
{
    return ChannelFree(DataInCount, 0) || ChannelFree(DataInCount, 1);
}

std::unique_ptr<wxPartDecal> MakePalettePart(int id, Circuit& circuit, Point position)
{
    using namespace palette;
    switch (id) {
        case kDataIn:
            // Channel 0 is tried first, so when only channel 1 has its part, the next one made is
            // for channel 0.
            if (ChannelFree(DataInCount, 0))
                return std::make_unique<wxPD_DataInA>(position, circuit.NewDecalName(), "");
            if (ChannelFree(DataInCount, 1))
                return std::make_unique<wxPD_DataInB>(position, circuit.NewDecalName(), "");
            return nullptr;
        case kDataOut:
            if (ChannelFree(DataOutCount, 0))
                return std::make_unique<wxPD_Data>(position, circuit.NewDecalName(), "");
            if (ChannelFree(DataOutCount, 1))
                return std::make_unique<wxPD_Datb>(position, circuit.NewDecalName(), "");
            return nullptr;
        case kInverter: return std::make_unique<wxPD_Driver>(position, circuit.NewDecalName(), "");
        case kSwitch: return std::make_unique<wxPD_Toggle>(position, circuit.NewDecalName(), "");
        case kKey: return std::make_unique<wxPD_ToggleBack>(position, circuit.NewDecalName(), "");
        case kHigh: return std::make_unique<wxPD_Input>(position, circuit.NewDecalName(), "+5V", "");
        case kLow: return std::make_unique<wxPD_Input>(position, circuit.NewDecalName(), "-5V", "");
        case kOff: return std::make_unique<wxPD_Input>(position, circuit.NewDecalName(), "Off", "");
        // The ids kInput, kOutput and kText also end here, as do the ids of single lines.
        default: return nullptr;
    }
}

std::vector<LineMenuEntry> LineMenuEntries(bool forOutput)
{
    const LineLabelTable& table = LineLabelTable::Instance();
    const int first = forOutput ? palette::kFirstOutputLine : palette::kFirstInputLine;
    std::vector<LineMenuEntry> entries;
    for (const std::string& name : table.FreeNames(forOutput)) {
        // A negative index would give an id below the base, which stands for something else.
        const int index = table.IndexOf(name);
        if (index < 0)
            continue;
        // Index 2 becomes id 6056 for an output and 6048 for an input.
        entries.push_back({first + index, table.GetAlias(name) + table.PinLabel(name, forOutput)});
    }
    return entries;
}

std::unique_ptr<wxPartDecal> MakeLinePart(int id, Circuit& circuit, Point position)
{
    const LineLabelTable& table = LineLabelTable::Instance();
    // Everything from 6054 up is an output: 6055 is output 1, 6047 is input 1. The input ids must
    // end before 6054, which leaves room for 8 lines.
    const bool output = id >= palette::kFirstOutputLine;
    const int index = id - (output ? palette::kFirstOutputLine : palette::kFirstInputLine);
    if (index < 0 || index >= LineLabelTable::kLineCount)
        return nullptr;
    const std::string line = table.NameAt(index);
    if (table.IsUsed(line, output))
        return nullptr; // one part per line and side
    if (output)
        return std::make_unique<wxPD_RS232Output>(position, circuit.NewDecalName(), line);
    return std::make_unique<wxPD_RS232Input>(position, circuit.NewDecalName(), line);
}

std::string AddPartLogText(const wxPartDecal& part)
{
    std::string text = Tr("Add part decal ") + part.GetTypeKeyword() + " ";
    // The cast is unchecked and relies on the keyword belonging to wxPD_Input alone.
    if (part.GetTypeKeyword() == wxPD_Input::kKeyword)
        text += static_cast<const wxPD_Input&>(part).GetValue();
    return text;
}

} // namespace qvx::app::sw
