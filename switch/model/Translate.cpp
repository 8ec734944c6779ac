#include "switch/model/Translate.h"

#include "libqvxcommon/core/TextEncoding.h"

#include <wx/translation.h>

namespace qvx::app::sw {

std::string Tr(const char* text)
{
    return qvx::common::ToUtf8(wxGetTranslation(wxString::FromUTF8(text)));
}

} // namespace qvx::app::sw
