/*
 * Keeps option values as text: numbers are formatted on the way in and parsed on the way out, and
 * ToArguments splits the same text that ToString builds.
 */
#include "viewer/frame/core/ArgumentMap.h"

#include "libqvxcommon/core/ArgumentText.h"

namespace qvx::app {

wxString ArgumentMap::Get(const wxString& key) const
{
    const auto it = entries_.find(key);
    return it == entries_.end() ? wxString() : it->second;
}

void ArgumentMap::SetNumber(const wxString& key, long value)
{
    Set(key, wxString::Format("%ld", value));
}

long ArgumentMap::GetNumber(const wxString& key, long fallback) const
{
    long value = 0;
    const wxString text = Get(key);
    // ToLong succeeds only when the whole text is a number, so "12x" gives the fallback, as does a
    // missing key, which Get returns as empty text.
    return !text.empty() && text.ToLong(&value) ? value : fallback;
}

wxString ArgumentMap::ToString() const
{
    wxString text;
    for (const auto& [key, value] : entries_)
        text << ' ' << key << value;
    return text;
}

std::vector<std::string> ArgumentMap::ToArguments() const
{
    return qvx::common::SplitArgumentText(ToString().utf8_string());
}

} // namespace qvx::app
