/*
 * Guards and converts a region's name: the separator check runs before the slot is written, and
 * reading goes through the slot's own conversion.
 */
#include "libqvxcommon/core/Region.h"

#include <wx/string.h>

namespace qvx::common {

wxString Region::NameWx() const
{
    return name_.ToWx();
}

bool Region::IsStorableName(std::string_view name)
{
    return name.find_first_of(",\r\n") == std::string_view::npos;
}

bool Region::SetName(const TextArg& name)
{
    if (!IsStorableName(name.Utf8()))
        return false;
    name_.Set(name);
    return true;
}

} // namespace qvx::common
