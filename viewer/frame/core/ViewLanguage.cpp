/*
 * Passes the language choice on to the common text loader.
 */
#include "viewer/frame/core/ViewLanguage.h"

#include "libqvxcommon/files/Catalogue.h"

namespace qvx::app {

bool LoadViewTexts(bool german)
{
    return qvx::common::LoadProgramTexts(german);
}

} // namespace qvx::app
