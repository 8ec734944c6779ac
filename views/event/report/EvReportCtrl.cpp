#include "views/event/report/EvReportCtrl.h"

#include <wx/intl.h>

namespace qvx::app::eventview {

EvReportCtrl::EvReportCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
    : QvxReportCtrl(parent, id, pos, size, style)
{
    AddColumn(_("Type"), -1);
    AddColumn(_("Number"), -1);
    AddColumn(_("Timestamp"), -1);
    AddColumn(_("dt"), -1);
    AddColumn(_("Alteration"), -1);
    for (int i = 0; i < 8; ++i)
        AddColumn(wxString::Format("COL%d", i), 60);
}

} // namespace qvx::app::eventview
