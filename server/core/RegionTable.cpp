/*
 * Edits the region slots in place inside the shared information block. A slot keeps its index for
 * as long as it is defined: nothing is compacted, so a caller can list the defined slots and then
 * address one by its number, the slot plus one. Edits that take effect end by raising the settings
 * counter, jumps go out as sync events, and refused requests raise neither.
 */
#include "server/core/RegionTable.h"

#include "libqvxcommon/core/LogInfo.h"
#include "server/settings/SignalNamePublisher.h"

namespace qvx::server {

using common::LogInfo;

int AddRegion(LogInfo& info, std::int64_t start, std::int64_t end, bool visible)
{
    // With slots 0 and 2 defined, the new region lands in slot 1 as "Region2": a gap left by a
    // removal is filled first.
    for (int slot = 0; slot < LogInfo::RegionCount; ++slot) {
        common::Region& region = info.Region(slot);
        if (region.IsDefined())
            continue;
        region.Set(start, end, visible ? 1 : 0);
        region.SetName("Region" + std::to_string(slot + 1));
        info.IncrementSettingsCounter();
        return slot;
    }
    return -1;
}

std::vector<RegionBookmark> DefinedRegions(const LogInfo& info)
{
    std::vector<RegionBookmark> out;
    for (int slot = 0; slot < LogInfo::RegionCount; ++slot) {
        const common::Region& region = info.Region(slot);
        if (region.IsDefined())
            out.push_back({slot, region.IsVisible(), region.Start(), region.End(), std::string(region.Name())});
    }
    return out;
}

std::string StorableRegionName(const std::string& name)
{
    // 253 ASCII bytes followed by a two-byte character make 255, so the cut drops that character
    // whole and leaves 253.
    return app::CutUtf8(name, kRegionNameBytes);
}

RegionActionResult ApplyRegionAction(LogInfo& info, int number, int action, bool value, const std::string& text)
{
    // Number 0 gives slot -1 and is turned away with an empty refusal text, which tells it apart
    // from a refused rename.
    const int slot = number - 1;
    if (slot < 0 || slot >= LogInfo::RegionCount)
        return {};
    common::Region& region = info.Region(slot);
    switch (action) {
        case kBookmarkSetVisible:
            region.SetVisible(value ? 1 : 0);
            info.IncrementSettingsCounter();
            return {true, {}};
        case kBookmarkRename:
            if (!region.SetName(StorableRegionName(text)))
                return {false, "A region name cannot hold a comma or a line break; the region keeps its name."};
            info.IncrementSettingsCounter();
            return {true, {}};
        case kBookmarkGotoStart: GotoRegionTime(info, region.Start()); return {true, {}};
        case kBookmarkGotoEnd: GotoRegionTime(info, region.End()); return {true, {}};
        case kBookmarkRemove:
            // Undefined is what AddRegion looks for, so the slot is free again.
            region.SetDefined(0);
            region.SetName("");
            info.IncrementSettingsCounter();
            return {true, {}};
        default: return {};
    }
}

void GotoRegionTime(LogInfo& info, std::int64_t time)
{
    common::LogEvent event;
    event.SetType(2);
    event.SetTimestamp(static_cast<std::uint64_t>(time));
    info.SetSyncEvents(event, event);
}

std::optional<ReshowPlacement::Position> ReshowPlacement::AfterShow(const std::string& desktop) const
{
    if (!known_ || desktop != "GNOME")
        return std::nullopt;
    // Hidden at (40, 100), the dialog goes to (40, 73).
    return Position{hidden_.x, hidden_.y - kGnomeTitleBar};
}

} // namespace qvx::server
