#include "libqvxcommon/core/Version.h"

namespace qvx::common {

std::string GetVersionText(bool longForm)
{
    return longForm ? "7.0.12-2-g99e9863d" : "7.0.12";
}

} // namespace qvx::common
