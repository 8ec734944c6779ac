/*
 * Creates the one shared instance at the first call, thread-safely.
 */
#include "libqvxcommon/core/AppConstants.h"

namespace qvx::common {

const AppConstants& AppConstants::Instance()
{
    static const AppConstants instance;
    return instance;
}

} // namespace qvx::common
