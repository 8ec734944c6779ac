/*
 * Draws the status strip into an off-screen bitmap and only copies that bitmap to the window when
 * it is painted. Setters, the timer and a changed record state lead to ShowChanges, which asks the
 * model whether the picture differs and then calls Redraw. Render places the texts in next_,
 * compares them and the marks with those of the last render, and draws background, frame and items
 * once for each changed area, clipped to it. The drawn_, drawnText_ and drawnMarks_ fields
 * describe what the bitmap holds, so they must stay in step with it, or a later partial render
 * leaves old pixels behind.
 */
#include "server/gui/StatusPanel.h"

#include "libqvxcommon/core/Stopwatch.h"
#include "libqvxcommon/gui/kvwToolbar.h"
#include "server/gui/ServerPictures.h"

#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/settings.h>

namespace qvx::server {

namespace {

const wxColour kBody(223, 227, 199);
const wxColour kEdge(105, 105, 105);
const wxColour kGrey(128, 128, 128);

} // namespace

wxControlPanel::wxControlPanel(wxWindow* parent, wxWindowID id, const wxString& serialText, const wxPoint& pos,
                               const wxSize& size)
    : wxWindow(parent, id, pos, size, 0, "panel"), model_(serialText.utf8_string()), bitmap_(10, 10),
      font_(8, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD, false, "Nimbus Sans L"),
      leftCap_(PanelCap(true)), rightCap_(PanelCap(false)), still_(StillSpinner())
{
    // The frame number is masked with 7 wherever it picks a picture, so the count has to stay at
    // eight.
    for (int i = 0; i < 8; ++i)
        spinner_[static_cast<std::size_t>(i)] = SpinnerFrame(i);
    // Integer arithmetic gives 12 points here and 6 for item 5, around the default of 9. This has
    // to come before PlaceItems, which hands the size of item 0 to the layout.
    items_[0].pointSize = 9 * 14 / 10;
    items_[5].pointSize = 9 * 7 / 10;
    items_[5].centred = true;
    items_[5].bar = true;
    SetMinSize(size);
    // With this style the toolkit does not erase the window before a paint event. OnPaint covers
    // it with the finished bitmap, so nothing flickers.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    PlaceItems(size);

    Bind(wxEVT_PAINT, &wxControlPanel::OnPaint, this);
    Bind(wxEVT_RIGHT_DOWN, &wxControlPanel::OnRightDown, this);
    Bind(wxEVT_SIZE, &wxControlPanel::OnSize, this);
}

int wxControlPanel::Seconds() const
{
    // The cast drops the fraction, so the value handed to the model changes no more than once a
    // second however often the timer asks.
    return static_cast<int>(common::Stopwatch::ElapsedSeconds());
}

void wxControlPanel::SetRecordState(int state)
{
    model_.SetRecordState(state, Seconds());
    // The timer follows the model's new state, so the model has to be told first. IsRunning keeps
    // a repeated call from starting it again.
    if (!model_.MovesByItself())
        timer_.Stop();
    else if (!timer_.IsRunning())
        timer_.Start(kRecordingRefreshMs);
    // Calls ShowChanges directly because Changed does nothing while the timer runs, and a new
    // state should not wait for the next tick.
    ShowChanges();
}

void wxControlPanel::PlaceItems(const wxSize& size)
{
    const auto rects = PlacePanelItems(size.x, size.y, items_[0].pointSize);
    for (std::size_t i = 0; i < items_.size(); ++i)
        items_[i].rect = rects[i];
}

std::array<PanelRect, PanelModel::kItemCount> wxControlPanel::Rects() const
{
    std::array<PanelRect, PanelModel::kItemCount> rects;
    for (std::size_t i = 0; i < items_.size(); ++i)
        rects[i] = items_[i].rect;
    return rects;
}

void wxControlPanel::Render()
{
    const wxSize size = GetClientSize();
    // A panel without area has no bitmap to draw. Returning here leaves wholeNext_ as it was, so a
    // pending whole render is still done later.
    if (size.x <= 0 || size.y <= 0)
        return;
    bool whole = wholeNext_;
    if (bitmap_.GetWidth() != size.x || bitmap_.GetHeight() != size.y) {
        // A new bitmap has undefined contents, so a partial render on it would leave garbage
        // between the areas. The 10 by 10 bitmap from the constructor is replaced here as well.
        bitmap_.Create(size);
        whole = true;
    }
    wxMemoryDC dc(bitmap_);
    // The texts for now; what is drawn is what the panel shows from here on.
    model_.TakeShownChange(Seconds(), FillMarkerX(items_.back().rect, model_.FillLevel()));
    MeasureTexts(dc);
    // The values are given by position and must follow the order of the fields in Marks.
    const Marks marks{model_.RecordState(), model_.LinkState(), model_.MeterIsGrey(),
                      FillMarkerX(items_.back().rect, model_.FillLevel()), spinnerFrame_ & 7};
    // A change of the record or link state draws everything; else only the
    // places whose picture changed (a new figure, the marker, the spinner)
    // are drawn again, each with everything that reaches into it.
    std::vector<wxRect> areas;
    // A link state other than 0 also draws everything each time: DrawItems writes the link label
    // without asking Reaches, and ChangedAreas lists no place for it.
    if (!whole && marks.recordState == drawnMarks_.recordState && marks.link == drawnMarks_.link && marks.link == 0)
        ChangedAreas(marks, areas);
    else
        areas.push_back(wxRect(size));
    for (const wxRect& area : areas) {
        wxDCClipper clip(dc, area);
        // only_ points into the local vector, so it is cleared again after each pass. Reaches
        // takes null to mean that everything is drawn.
        only_ = &area;
        DrawBackground(dc);
        DrawFrame(dc);
        DrawItems(dc);
        only_ = nullptr;
    }
    // Stepped after drawing, while marks keeps the frame just drawn. The next render therefore
    // sees a different frame and adds the spinner's place; after frame 7 the counter holds 8,
    // which the mask turns into 0.
    if (marks.recordState == 3)
        ++spinnerFrame_;
    drawnMarks_ = marks;
    for (std::size_t i = 0; i < items_.size(); ++i)
        drawnText_[i] = measured_[i].text;
    wholeNext_ = false;
    // A bitmap has to be released from the memory DC before it is drawn elsewhere, as OnPaint
    // does.
    dc.SelectObject(wxNullBitmap);
}

void wxControlPanel::DrawBackground(wxDC& dc)
{
    // The tool bar's gradient behind the transparent corners of the caps.
    if (auto* bar = dynamic_cast<kvwToolbar*>(GetParent())) {
        const wxBitmap under = bar->GetBackgroundUnder(GetId());
        if (under.IsOk())
            dc.DrawBitmap(under, 0, 0);
        else
            dc.SetBackground(wxBrush(GetParent()->GetBackgroundColour()));
    } else {
        // Another kind of parent offers no picture to copy, so the system's button colour stands
        // behind the caps.
        dc.SetBackground(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE)));
        dc.Clear();
    }
}

void wxControlPanel::ChangedAreas(const Marks& marks, std::vector<wxRect>& areas) const
{
    // Two pixels round a text's box hold whatever its glyphs reach beyond it.
    const auto around = [](const PanelRect& r, int by) {
        return wxRect(r.x - by, r.y - by, r.width + 2 * by, r.height + 2 * by);
    };
    for (std::size_t i = 0; i < items_.size(); ++i) {
        // The colour of item 2 can change while its text and box stay the same, so it needs its
        // own test.
        const bool grey = i == 2 && marks.meterGrey != drawnMarks_.meterGrey;
        if (!grey && measured_[i].text == drawnText_[i] && next_[i] == drawn_[i])
            continue;
        // The old box is included so that a text that moved or became shorter is wiped out. A text
        // at x 10 that shrinks from 30 to 24 pixels still gives an area from x 8 that is 34 wide.
        areas.push_back(around(drawn_[i], 2).Union(around(next_[i], 2)));
    }
    if (marks.markerX != drawnMarks_.markerX) {
        const int y = items_.back().rect.y;
        // The marker reaches two pixels from its centre, so 7 by 7 leaves one to spare: at x 100
        // the area covers 97 to 103. The last item's rectangle is used here, while DrawItems goes
        // by the bar flag, so both must mean the same item.
        areas.push_back(wxRect(drawnMarks_.markerX - 3, y - 3, 7, 7));
        areas.push_back(wxRect(marks.markerX - 3, y - 3, 7, 7));
    }
    if (marks.spinnerFrame != drawnMarks_.spinnerFrame)
        areas.push_back(SpinnerRect());
    // Places that touch are drawn as one: what reaches into both (the two
    // counters, the time and the spinner) is drawn once.
    for (bool merged = true; merged;) {
        merged = false;
        for (std::size_t i = 0; i < areas.size() && !merged; ++i)
            for (std::size_t j = i + 1; j < areas.size() && !merged; ++j)
                if (areas[i].Intersects(areas[j])) {
                    // The grown area may now touch one that was already passed over, so the search
                    // starts again from the beginning. Each merge removes an area, which makes the
                    // loop end.
                    areas[i].Union(areas[j]);
                    areas.erase(areas.begin() + static_cast<std::ptrdiff_t>(j));
                    merged = true;
                }
    }
}

wxRect wxControlPanel::SpinnerRect() const
{
    // The offsets must match those in DrawItems. Only the first frame is measured, so no other
    // frame may be larger than it or the still picture.
    const PanelRect& time = items_[0].rect;
    return wxRect(time.x - 20, time.y + 2, std::max(spinner_[0].GetWidth(), still_.GetWidth()),
                  std::max(spinner_[0].GetHeight(), still_.GetHeight()));
}

bool wxControlPanel::Reaches(const wxRect& r) const
{
    return only_ == nullptr || only_->Intersects(r);
}

void wxControlPanel::DrawFrame(wxDC& dc)
{
    const int w = GetClientSize().x;
    dc.DrawBitmap(leftCap_, 0, 0, true);
    dc.DrawBitmap(rightCap_, w - 8, 0, true);
    dc.SetPen(wxPen(kEdge, 1));
    dc.DrawLine(8, 0, w - 8, 0);
    dc.SetPen(*wxWHITE_PEN);
    dc.DrawLine(8, 47, w - 8, 47);
    dc.SetPen(wxPen(kBody));
    dc.SetBrush(wxBrush(kBody));
    // The body fills rows 1 to 46 between the edge lines at 0 and 47, so the height is fixed at
    // 48. At a width of 400 it spans columns 8 to 391, and the right cap begins at 392.
    dc.DrawRectangle(8, 1, w - 16, 46);
}

void wxControlPanel::MeasureTexts(wxDC& dc)
{
    for (std::size_t i = 0; i < items_.size(); ++i) {
        const Item& item = items_[i];
        const PanelRect& r = item.rect;
        const wxString text = wxString::FromUTF8(model_.ItemText(static_cast<int>(i)));
        const int room = item.centred ? r.width : PanelFieldRoom(Rects(), static_cast<int>(i), GetClientSize().x);
        // A text is measured (a layout of the toolkit each time) only when it
        // or its room changed since the last render.
        Measured& measured = measured_[i];
        // The stored point size starts at 0, which no item uses, so even an empty text is measured
        // in the first render.
        if (text != measured.text || room != measured.room || item.pointSize != measured.pointSize) {
            // The fitting's last measure is the extent at the size it chose,
            // unless it stopped at the smallest size without measuring it.
            int measuredAt = 0;
            measured.size = FittingPointSize(item.pointSize, room, [&](int points) {
                font_.SetPointSize(points);
                dc.SetFont(font_);
                measured.extent = dc.GetTextExtent(text);
                measuredAt = points;
                ++measures_;
                return measured.extent.x;
            });
            if (measuredAt != measured.size) {
                font_.SetPointSize(measured.size);
                dc.SetFont(font_);
                measured.extent = dc.GetTextExtent(text);
                ++measures_;
            }
            measured.text = text;
            measured.room = room;
            measured.pointSize = item.pointSize;
        }
        int offset = 0;
        // A 60 pixel text in a 100 pixel field starts 20 pixels in. One wider than its field
        // starts at the left edge instead of before it.
        if (item.centred)
            offset = std::max(0, (r.width - measured.extent.x) >> 1);
        // Only planned here: drawn_ keeps the old box until DrawItems runs, because ChangedAreas
        // needs both.
        next_[i] = {r.x + offset, r.y + 1, measured.extent.x, measured.extent.y};
    }
}

void wxControlPanel::DrawItems(wxDC& dc)
{
    static constexpr int kMarker[13][2] = {{0, -2}, {-1, -1}, {0, -1}, {1, -1}, {-2, 0}, {-1, 0}, {0, 0},
                                           {1, 0},  {2, 0},   {-1, 1}, {0, 1},  {1, 1},  {0, 2}};
    dc.SetPen(wxPen(kEdge, 1));
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    for (std::size_t i = 0; i < items_.size(); ++i) {
        const Item& item = items_[i];
        const PanelRect& r = item.rect;
        // The test is wider than the line by three pixels on each side, since the marker can stand
        // at either end and reach beyond it.
        if (item.bar && Reaches(wxRect(r.x - 3, r.y - 3, r.width + 7, 7))) {
            dc.DrawLine(r.x, r.y, r.x + r.width, r.y);
            const int marker = FillMarkerX(r, model_.FillLevel());
            for (const auto& p : kMarker)
                dc.DrawPoint(marker + p[0], r.y + p[1]);
        }
        const PanelRect& box = next_[i];
        // Recorded even when this pass skips the text, as the box is where the text now stands.
        // The areas were worked out before, so overwriting the old box does no harm.
        drawn_[i] = box;
        if (!Reaches(wxRect(box.x - 2, box.y - 2, box.width + 4, box.height + 4)))
            continue;
        const Measured& measured = measured_[i];
        font_.SetPointSize(measured.size);
        dc.SetFont(font_);
        dc.SetTextForeground(i == 2 && model_.MeterIsGrey() ? kGrey : *wxBLACK);
        // Even at the smallest size a text never runs into its neighbour.
        wxDCClipper clip(dc, wxRect(r.x, 0, measured.room, GetClientSize().y));
        dc.DrawText(measured.text, box.x, box.y);
        ++textsDrawn_;
    }
    const PanelRect& time = items_[0].rect;
    if (Reaches(SpinnerRect())) {
        if (model_.RecordState() == 1)
            dc.DrawBitmap(still_, time.x - 20, time.y + 2, true);
        else
            dc.DrawBitmap(spinner_[static_cast<std::size_t>(spinnerFrame_ & 7)], time.x - 20, time.y + 2, true);
    }
    // font_ is shared and still has the size of the last text drawn, so the label sets its own.
    font_.SetPointSize(8);
    dc.SetFont(font_);
    if (model_.LinkState() == 1) {
        dc.SetTextForeground(wxColour(80, 80, 0));
        dc.DrawText(_("Master"), time.x + 12, time.y - 8);
    } else if (model_.LinkState() == 2) {
        dc.SetTextForeground(wxColour(100, 0, 0));
        dc.DrawText(_("Slave"), time.x + 14, time.y - 8);
    }
}

void wxControlPanel::Redraw()
{
    Render();
    ++renders_;
    Refresh(false);
}

void wxControlPanel::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    if (bitmap_.IsOk())
        dc.DrawBitmap(bitmap_, 0, 0);
}

// While the timer runs, Changed leaves the drawing to the next tick, so the new page can take up
// to 250 ms to appear.
void wxControlPanel::OnRightDown(wxMouseEvent&)
{
    model_.NextPage();
    Changed();
}

void wxControlPanel::OnSize(wxSizeEvent& event)
{
    // The fields must have their new places before Render reads them. What was drawn for the old
    // size says nothing about the new one, hence the whole render.
    PlaceItems(event.GetSize());
    wholeNext_ = true;
    Render();
    event.Skip();
}

void wxControlPanel::ShowChanges()
{
    // Also while recording only a change is drawn (the running time changes
    // once a second, the counters with the line); the spinner turns a step
    // with each such render.
    if (model_.TakeShownChange(Seconds(), FillMarkerX(items_.back().rect, model_.FillLevel())))
        Redraw();
}

} // namespace qvx::server
