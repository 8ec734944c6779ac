#include "views/event/report/EvReportItemProvider.h"

#include "views/event/report/EventIcons.h"

#include <stdexcept>

namespace qvx::app::eventview {

using qvx::common::LogEvent;

namespace {

const wxColour kInputA(255, 0, 0);
const wxColour kInputB(0, 0, 255);

} // namespace

EvReportItemProvider::EvReportItemProvider(EventArray& events, const InfoHolder& info)
    : events_(events), info_(info), shader_(info, *wxWHITE, 0.5f), cache_(events, info.Get())
{
}

LogEvent EvReportItemProvider::GetEvent(int row)
{
    LogEvent event;
    event.SetType(qvx::common::EventNone);
    if (row < 0)
        return event;
    try {
        return *events_.At(static_cast<std::uint32_t>(row));
    } catch (const std::out_of_range&) {
        return event;
    }
}

void EvReportItemProvider::BeginRender()
{
    cache_.Forget();
    const qvx::common::LogInfo* info = info_.Get();
    for (int i = 0; i < 8; ++i)
        names_[static_cast<std::size_t>(i)] = info ? info->GetSignalName(i).utf8_string() : std::string();
}

bool EvReportItemProvider::DrawRowBackground(wxDC& dc, const wxRect& rowRect, const wxColour& stripe, int row)
{
    const LogEvent& event = cache_.Row(row).current;
    // A row past the end of the record has no time to look up.
    if (!event.IsValid())
        return false;
    const wxColour colour = shader_.BlendForEvent(event, stripe);
    if (!colour.IsOk())
        return false;
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(colour));
    dc.DrawRectangle(rowRect);
    return true;
}

void EvReportItemProvider::DrawIcons(wxDC& dc, const wxRect& cell, const LogEvent& event, int row)
{
    const auto& icons = EventIconBitmaps();
    const RowIcons which = IconsOf(event);
    if (which.first >= 0)
        dc.DrawBitmap(icons[static_cast<std::size_t>(which.first)], cell.x + 2, cell.y + 2, true);
    if (which.second >= 0)
        dc.DrawBitmap(icons[static_cast<std::size_t>(which.second)], cell.x + 20, cell.y + 2, true);
    if (row == marker_)
        dc.DrawBitmap(icons[IconTimeMarker], cell.x + cell.width - 20, cell.y + 2, true);
}

void EvReportItemProvider::DrawLevelTrace(wxDC& dc, const wxRect& cell, const wxColour& colour, int code)
{
    const LevelTrace trace = LevelTraceFor(code, cell.x, cell.y, cell.width, cell.height);
    dc.SetPen(wxPen(colour, 2, wxPENSTYLE_SOLID));
    for (int i = 1; i < trace.count; ++i)
        dc.DrawLine(trace.points[i - 1].x, trace.points[i - 1].y, trace.points[i].x, trace.points[i].y);
}

bool EvReportItemProvider::DrawCell(wxDC& dc, const wxRect& cell, const wxColour& textColour, int column, int row)
{
    const RowEvents& events = cache_.Row(row);
    const LogEvent& current = events.current;
    if (!current.IsValid())
        return false;
    if (cell.width < 5)
        return true;
    dc.SetTextForeground(textColour);
    if (column >= ColumnFirstLine && column < EventColumnCount) {
        dc.SetClippingRegion(cell);
        DrawLevelTrace(dc, cell, textColour, TransitionCode(current, events.previous, column - ColumnFirstLine));
        dc.DestroyClippingRegion();
        return true;
    }
    std::string text;
    switch (column) {
        case ColumnType:
            dc.SetClippingRegion(cell);
            DrawIcons(dc, cell, current, row);
            dc.DestroyClippingRegion();
            return true;
        case ColumnNumber: text = NumberText(current); break;
        case ColumnTimestamp: text = TimestampText(current); break;
        case ColumnDt: text = DtText(current, events.previous); break;
        case ColumnAlteration:
            text = AlterationText(current, events.previous, names_);
            switch (AlterationColourOf(current)) {
                case AlterationColour::InputA: dc.SetTextForeground(kInputA); break;
                case AlterationColour::InputB: dc.SetTextForeground(kInputB); break;
                case AlterationColour::Row: break;
            }
            break;
        default: return true;
    }
    dc.SetClippingRegion(cell);
    dc.DrawText(wxString::FromUTF8(text), cell.x + 2, cell.y + 2);
    dc.DestroyClippingRegion();
    return true;
}

} // namespace qvx::app::eventview
