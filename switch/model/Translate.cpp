/*
 * Hands the model's texts to the catalogue lookup of the common library.
 */
#include "switch/model/Translate.h"

#include "libqvxcommon/files/Catalogue.h"

namespace qvx::app::sw {

std::string Tr(const char* text)
{
    return qvx::common::Translated(text);
}

} // namespace qvx::app::sw
