/*
 * Builds the translated messages for a job whose record ended too early or could not be opened,
 * taking UTF-8 names and reasons and giving UTF-8 back.
 */
#include "views/data/core/JobWalk.h"

#include <wx/intl.h>
#include <wx/string.h>

namespace qvx::app::dataview {

std::string RecordGoneText(const std::string& fileName)
{
    return wxString::Format(wxGetTranslation("The record ended before the end of the selection: %s was not written."),
                            wxString::FromUTF8(fileName))
        .utf8_string();
}

std::string RecordNotOpenText(const std::string& fileName, const std::string& reason)
{
    return wxString::Format(wxGetTranslation("Cannot open the record for %s: %s"), wxString::FromUTF8(fileName),
                            wxString::FromUTF8(reason))
        .utf8_string();
}

} // namespace qvx::app::dataview
