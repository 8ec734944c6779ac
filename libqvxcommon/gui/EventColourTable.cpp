/*
 * Shades events by blending region colours, and optionally the selection colour, over white or a
 * given base. Both colour methods use one loop that reads the regions from the log info block at
 * the time of the call. The copy made by Update is separate: only RegionCopy reads it, and it does
 * not affect the colours.
 */
#include "libqvxcommon/gui/EventColourTable.h"

#include "libqvxcommon/core/AppConstants.h"
#include "libqvxcommon/gui/ColourBlend.h"

#include <cstring>
#include <stdexcept>

namespace qvx::common {

namespace {

const wxColour kWhite(255, 255, 255);

bool SameRgb(const wxColour& a, const wxColour& b)
{
    return a.Red() == b.Red() && a.Green() == b.Green() && a.Blue() == b.Blue();
}

} // namespace

namespace {

const LogInfo& EmptyLogInfo()
{
    // Allocated once and never freed, so references to it stay valid until the process ends.
    static const LogInfo* empty = [] {
        auto* info = new LogInfo;
        info->Clear();
        return info;
    }();
    return *empty;
}

} // namespace

EventColourTable::EventColourTable(const LogInfo& info, const wxColour& selection, float blendFactor)
    : info_(&info), selection_(selection), factor_(blendFactor)
{
}

EventColourTable::EventColourTable(const qvx::ipc::SharedType<LogInfo>& holder, const wxColour& selection,
                                   float blendFactor)
    : holder_(&holder), selection_(selection), factor_(blendFactor)
{
}

const LogInfo& EventColourTable::Info() const
{
    // Exactly one of the two pointers is set, depending on the constructor used.
    if (holder_ == nullptr)
        return *info_;
    const LogInfo* mapped = holder_->Get();
    return mapped != nullptr ? *mapped : EmptyLogInfo();
}

wxColour EventColourTable::BlendRegions(const LogEvent& e, wxColour c) const
{
    const auto t = static_cast<std::int64_t>(e.Timestamp());
    const LogInfo& info = Info();
    // Order matters, as each blend weakens the earlier ones: at factor 0.5, two matching regions
    // leave about 25% of the base, 25% of the lower index and 50% of the higher.
    for (int i = 0; i < LogInfo::RegionCount; ++i) {
        if (info.Region(i).ContainsVisible(t))
            c = BlendColours(c, GetRegionColour(static_cast<std::uint32_t>(i)), factor_);
    }
    return c;
}

wxColour EventColourTable::ColourForEvent(const LogEvent& e, bool withSelection) const
{
    wxColour c = BlendRegions(e, kWhite);
    if (withSelection && selection_.IsOk())
        c = BlendColours(c, selection_, factor_);
    // The invalid colour tells the caller that there is no background to paint.
    return SameRgb(c, kWhite) ? wxColour() : c;
}

wxColour EventColourTable::BlendForEvent(const LogEvent& e, const wxColour& base) const
{
    if (!base.IsOk())
        return wxColour();
    const wxColour c = BlendRegions(e, base);
    return SameRgb(c, base) ? wxColour() : c;
}

void EventColourTable::Update()
{
    // Fetched once, so all the regions are copied from the same block.
    const LogInfo& info = Info();
    for (int i = 0; i < LogInfo::RegionCount; ++i)
        std::memcpy(static_cast<void*>(&regions_[i]), &info.Region(i), sizeof(Region));
}

const Region& EventColourTable::RegionCopy(int i) const
{
    if (i < 0 || i >= LogInfo::RegionCount)
        throw std::out_of_range("EventColourTable: Region index out of range");
    return regions_[i];
}

} // namespace qvx::common
