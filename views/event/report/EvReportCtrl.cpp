#include "views/event/report/EvReportCtrl.h"

#include <wx/intl.h>

#include <string>

namespace qvx::app::eventview {

EvReportCtrl::EvReportCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
    : QvxReportCtrl(parent, id, pos, size, style)
{
    // Wide enough for the texts of a day-long record at the default font:
    // two icons and the time marker's, and the longest number, times and
    // alteration.
    AddColumn(_("Type"), kTypeColumnWidth);
    // Every number up to the largest has its digits' count; whichever digits
    // they are, none is wider than that many of the widest digit.
    const int digits = static_cast<int>(std::to_string(kLargestEventNumber).size());
    wxString widest;
    for (char digit = '0'; digit <= '9'; ++digit) {
        const wxString sample(digit, static_cast<size_t>(digits));
        if (widest.empty() || MeasureText(sample).x > MeasureText(widest).x)
            widest = sample;
    }
    AddFittedColumn(_("Number"), {widest});
    AddFittedColumn(_("Timestamp"), {"86399.999999999s"});
    AddFittedColumn(_("dt"), {"999.999999ms", "9999.999999999s"});
    AddFittedColumn(_("Alteration"),
                    {"511 0x1FF 'XOFF' !Parity", "255 0xFF 'SGC' !Break", "End of Fifo overrun after 99999ms"});
    for (int i = 0; i < 8; ++i)
        AddColumn(wxString::Format("COL%d", i), 60);
}

} // namespace qvx::app::eventview
