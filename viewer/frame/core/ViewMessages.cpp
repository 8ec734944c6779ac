/*
 * Builds the texts a view sends to the server and the arguments for starting another view.
 */
#include "viewer/frame/core/ViewMessages.h"

#include "libqvxcommon/core/ArgumentText.h"
#include "libqvxcommon/core/ControlMessage.h"

#include <utility>

namespace qvx::app {

wxString ProgramNameFrom(const wxString& appName)
{
    // A name without a "." is returned whole.
    return appName.BeforeFirst('.');
}

std::string ViewMessageText(std::int32_t code, std::int32_t pid, const wxString& name, const wxString& arguments)
{
    return qvx::common::ControlMessage(code, pid, name.utf8_string(), arguments.utf8_string()).ToText();
}

wxString RegionArguments(std::int64_t startNs, std::int64_t endNs)
{
    // A range selected upwards arrives with its later time first.
    if (endNs < startNs)
        std::swap(startNs, endNs);
    // For example, 900 and 100 give "100,900".
    return wxString::Format("%lld,%lld", static_cast<long long>(startNs), static_cast<long long>(endNs));
}

std::vector<std::string> NewWindowArguments(long serverPid, const wxString& argumentText, const wxString& extra)
{
    // Nothing is put between the parts, so argumentText and extra must each bring their own
    // leading blank, as in " -l2"; otherwise they run into the text before.
    const wxString text = wxString::Format(" -x%ld", serverPid) + argumentText + extra;
    return qvx::common::SplitArgumentText(text.utf8_string());
}

} // namespace qvx::app
