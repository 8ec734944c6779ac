#pragma once

#include "libqvxcommon/core/LogEvent.h"
#include "libqvxcommon/core/LogInfo.h"
#include "libqvxcommon/core/Region.h"
#include "libqvxcommon/ipc/SharedType.h"

#include <wx/colour.h>

namespace qvx::common {

// Background colour of an event from the visible regions of the record that
// contain its time (data, event and protocol views).
class EventColourTable {
public:
    // Over a block that outlives the table.
    EventColourTable(const LogInfo& info, const wxColour& selection, float blendFactor = 0.5f);
    // Over the block the holder maps at each call, so the table follows the
    // holder through a later Open; while it maps none, nothing is shaded. The
    // holder outlives the table.
    EventColourTable(const qvx::ipc::SharedType<LogInfo>& holder, const wxColour& selection, float blendFactor = 0.5f);

    // White blended with the colour of every visible region (0 to 7, read live from
    // the block) that contains the event's time, then with the selection colour when
    // withSelection; the invalid colour when the result is still white.
    wxColour ColourForEvent(const LogEvent& e, bool withSelection) const;
    // The same regions blended into base; the invalid colour when nothing changed.
    wxColour BlendForEvent(const LogEvent& e, const wxColour& base) const;

    // Copies the eight regions of the block into the table's own copy.
    void Update();
    const Region& RegionCopy(int i) const;
    const wxColour& SelectionColour() const { return selection_; }
    float BlendFactor() const { return factor_; }

private:
    wxColour BlendRegions(const LogEvent& e, wxColour c) const;
    const LogInfo& Info() const;

    const LogInfo* info_ = nullptr;
    const qvx::ipc::SharedType<LogInfo>* holder_ = nullptr;
    Region regions_[LogInfo::RegionCount] = {};
    wxColour selection_;
    float factor_;
};

// The views' name for it.
using RegionShader = EventColourTable;
using RegionSnapshot = EventColourTable;

} // namespace qvx::common
