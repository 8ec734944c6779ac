#pragma once

#include "libqvxcommon/files/Catalogue.h"

namespace qvx::app {

// The viewers choose their language as every program of the tool chain does.
using qvx::common::SystemLanguageIsGerman;
using qvx::common::UseGermanTexts;

// Installs the texts as every program does (LoadProgramTexts in
// libqvxcommon/files/Catalogue.h): German from the catalogue, or English.
bool LoadViewTexts(bool german);

} // namespace qvx::app
