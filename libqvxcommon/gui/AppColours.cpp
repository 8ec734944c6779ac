/*
 * Returns the fixed named colours and looks up the region colours, which the free function reads
 * through the single AppConstants instance.
 */
#include "libqvxcommon/core/AppConstants.h"

#include <wx/colour.h>

namespace qvx::common {

wxColour AppConstants::CyanColour() const
{
    return wxColour(0, 255, 255);
}
wxColour AppConstants::OrangeColour() const
{
    return wxColour(255, 128, 0);
}
wxColour AppConstants::YellowColour() const
{
    return wxColour(255, 255, 0);
}
wxColour AppConstants::MagentaColour() const
{
    return wxColour(255, 0, 255);
}
wxColour AppConstants::LimeColour() const
{
    return wxColour(128, 255, 0);
}

wxColour AppConstants::RegionColour(std::uint32_t i) const
{
    // Index 7 is the last one looked up; 8 and above give an invalid colour, which IsOk reports.
    if (i >= 8)
        return wxColour();
    const RgbValue& c = kRegionColours[i];
    return wxColour(c.red, c.green, c.blue);
}

wxColour GetRegionColour(std::uint32_t i)
{
    return AppConstants::Instance().RegionColour(i);
}

} // namespace qvx::common
