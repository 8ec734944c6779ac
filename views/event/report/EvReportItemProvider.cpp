/*
 * Turns the events of a shared record into painted list rows: a tinted background, icons, texts
 * and level traces. BeginRender makes one canvas and empties the row cache, the row and cell calls
 * in between share both, and EndRender drops the canvas. Outside a render, drawing makes a
 * short-lived canvas of its own. The kept layouts outlive the canvases, so repeated texts stay
 * laid out from one render to the next.
 */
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
    // Set before anything can fail, so that both early ways out return an event of this type.
    event.SetType(qvx::common::EventNone);
    // Checked before the cast below, which would turn -1 into row 4294967295.
    if (row < 0)
        return event;
    try {
        return *events_.At(static_cast<std::uint32_t>(row));
    } catch (const std::out_of_range&) {
        return event;
    }
}

void EvReportItemProvider::BeginRender(wxDC& dc)
{
    // The canvas refers to this dc, so it must not outlive the render.
    canvas_ = std::make_unique<CellCanvas>(dc, &layouts_);
    // Rows are read anew in each render, since the shared record may have changed since the last
    // one.
    cache_.Forget();
    const qvx::common::LogInfo* info = info_.Get();
    for (int i = 0; i < 8; ++i)
        names_[static_cast<std::size_t>(i)] = info ? info->GetSignalName(i).utf8_string() : std::string();
}

void EvReportItemProvider::EndRender()
{
    canvas_.reset();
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
    // LinesOnly spares the making of a pango layout that a plain fill would not use.
    if (canvas_)
        canvas_->Fill(rowRect, colour);
    else
        CellCanvas(dc, CellCanvas::LinesOnly{}).Fill(rowRect, colour);
    return true;
}

void EvReportItemProvider::DrawIcons(wxDC& dc, CellCanvas& canvas, const wxRect& cell, const LogEvent& event, int row)
{
    // The clip is set through the canvas but also holds for the bitmaps, which dc draws on the
    // same context. In a cell 60 pixels wide the icons start at 2 and 20 and the time marker at
    // 40, so 16-pixel icons do not overlap. A negative index means no icon.
    canvas.ClipTo(cell);
    const auto& icons = EventIconBitmaps();
    const RowIcons which = IconsOf(event);
    if (which.first >= 0)
        dc.DrawBitmap(icons[static_cast<std::size_t>(which.first)], cell.x + 2, cell.y + 2, true);
    if (which.second >= 0)
        dc.DrawBitmap(icons[static_cast<std::size_t>(which.second)], cell.x + 20, cell.y + 2, true);
    if (row == marker_)
        dc.DrawBitmap(icons[IconTimeMarker], cell.x + cell.width - 20, cell.y + 2, true);
    canvas.Unclip();
}

void EvReportItemProvider::DrawLevelTrace(CellCanvas& canvas, const wxRect& cell, const wxColour& colour, int code)
{
    // The caller must have clipped to the cell: the plain bar below matches the stroked line only
    // with its caps cut off.
    const LevelTrace trace = LevelTraceFor(code, cell.x, cell.y, cell.width, cell.height);
    // A line that keeps its level runs through the whole cell, its caps cut
    // off by the cell's clip: a plain bar.
    if (trace.count == 2 && trace.points[0].x == trace.points[1].x && trace.points[0].y == cell.y &&
        trace.points[1].y == cell.y + cell.height) {
        canvas.ClippedVerticalLine(trace.points[0].x, trace.points[0].y, trace.points[1].y, colour, 2);
        return;
    }
    // Neighbouring points are joined, so three points give two lines and a single point draws
    // nothing.
    for (int i = 1; i < trace.count; ++i)
        canvas.Line(trace.points[i - 1].x, trace.points[i - 1].y, trace.points[i].x, trace.points[i].y, colour, 2);
}

bool EvReportItemProvider::DrawCell(wxDC& dc, const wxRect& cell, const wxColour& textColour, int column, int row)
{
    const RowEvents& events = cache_.Row(row);
    const LogEvent& current = events.current;
    if (!current.IsValid())
        return false;
    // Too narrow to show anything; true still reports the cell as handled, unlike the false for a
    // row without a valid event.
    if (cell.width < 5)
        return true;
    // Outside a render (a caller of its own): a canvas for this cell.
    std::unique_ptr<CellCanvas> own;
    // It gets no kept layouts, so `repeats` has no effect on it.
    if (!canvas_)
        own = std::make_unique<CellCanvas>(dc);
    CellCanvas& canvas = canvas_ ? *canvas_ : *own;
    if (column >= ColumnFirstLine && column < EventColumnCount) {
        canvas.ClipTo(cell);
        DrawLevelTrace(canvas, cell, textColour, TransitionCode(current, events.previous, column - ColumnFirstLine));
        canvas.Unclip();
        return true;
    }
    std::string text;
    wxColour colour = textColour;
    bool repeats = false; // the times between rows and the data bytes come again
    switch (column) {
        case ColumnType: DrawIcons(dc, canvas, cell, current, row); return true;
        case ColumnNumber: text = NumberText(current); break;
        case ColumnTimestamp: text = TimestampText(current); break;
        case ColumnDt:
            text = DtText(current, events.previous);
            repeats = true;
            break;
        case ColumnAlteration:
            text = AlterationText(current, events.previous, names_);
            repeats = true;
            switch (AlterationColourOf(current)) {
                case AlterationColour::InputA: colour = kInputA; break;
                case AlterationColour::InputB: colour = kInputB; break;
                case AlterationColour::Row: break;
            }
            break;
        default: return true;
    }
    // The cell goes along as a clip instead of through ClipTo, so that a composed text that fits
    // can be drawn without clipping.
    canvas.Text(text, cell.x + 2, cell.y + 2, colour, repeats, &cell);
    return true;
}

} // namespace qvx::app::eventview
