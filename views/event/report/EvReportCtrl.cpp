#include "views/event/report/EvReportCtrl.h"

#include <wx/intl.h>

namespace qvx::app::eventview {

EvReportCtrl::EvReportCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
    : QvxReportCtrl(parent, id, pos, size, style)
{
    // Wide enough for the texts of a day-long record at the default font:
    // two icons and the time marker's, and the longest number, times and
    // alteration.
    AddColumn(_("Type"), kTypeColumnWidth);
    AddFittedColumn(_("Number"), {"99999999"});
    AddFittedColumn(_("Timestamp"), {"86399.999999999s"});
    AddFittedColumn(_("dt"), {"999.999999ms", "9999.999999999s"});
    AddFittedColumn(_("Alteration"),
                    {"511 0x1FF 'XOFF' !Parity", "255 0xFF 'SGC' !Break", "End of Fifo overrun after 99999ms"});
    for (int i = 0; i < 8; ++i)
        AddColumn(wxString::Format("COL%d", i), 60);
}

} // namespace qvx::app::eventview
