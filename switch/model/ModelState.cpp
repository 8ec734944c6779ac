/*
 * Resets process-wide state in place: the line table and the display flags are overwritten, so
 * references already taken to them stay valid.
 */
#include "switch/model/ModelState.h"

#include "switch/model/DataDecals.h"
#include "switch/model/LineLabelTable.h"
#include "switch/model/PartDecal.h"
#include "switch/model/TextMeasurer.h"

namespace qvx::app::sw {

void ResetModelState()
{
    LineLabelTable::Instance().Reset();
    ResetDataPartCounts();
    DisplayFlags() = DecalDisplayFlags{};
    SetTextMeasurer(nullptr);
}

} // namespace qvx::app::sw
