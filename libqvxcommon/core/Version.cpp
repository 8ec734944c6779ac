/*
 * Supplies the fixed version text in a short or long form.
 */
#include "libqvxcommon/core/Version.h"

namespace qvx::common {

std::string GetVersionText(bool shortForm)
{
    return shortForm ? "7.0.12" : "7.0.12-2-g99e9863d";
}

} // namespace qvx::common
