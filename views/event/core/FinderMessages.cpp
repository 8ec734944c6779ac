/*
 * Builds the translated messages of the finder dialog, for a faulty rule and for a search without
 * a match.
 */
#include "views/event/core/FinderMessages.h"

#include <wx/intl.h>

namespace qvx::app::eventview {

wxString RuleErrorText(const RuleError& error)
{
    const int line = error.line + 1;
    const wxString what = error.term.empty()
        ? wxString::Format(_("Line %d holds no condition."), line)
        : wxString::Format(_("Line %d: \"%s\" is no condition."), line, error.term);
    return what + "\n" +
        _("Conditions look like: A='c'  B=$41  A=~10000001  B=*  A=frame  B=parity  A=break  RTS=high  "
          "CTS=low  DCD=none  watch.start  watch.time<0.001");
}

wxString NotFoundText()
{
    return _("Not found.");
}

} // namespace qvx::app::eventview
