#pragma once
// The signal canvas: one row per visible display row, the 70-pixel label
// column with the row's controls on the left, the wave area on the right with
// the trace from the frame's picture, the data-frame boxes, grid, cursors,
// regions, frame ruler cells and the rubber band. Everything is drawn into a
// back buffer that paint events copy. Positions arrive as wave-area pixels;
// what the user does with time (a band, the wheel, the hand tool, keys, the
// context menu) goes to the frame as events.

#include "views/signal/core/CanvasDamage.h"
#include "views/signal/core/CanvasLayout.h"
#include "views/signal/core/FrameRuler.h"
#include "views/signal/core/SignalPicture.h"
#include "views/signal/core/SignalRows.h"

#include <wx/bitmap.h>
#include <wx/font.h>
#include <wx/panel.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace qvx::app::signal {

class wxSignals : public wxPanel {
public:
    wxSignals(wxWindow* parent, wxWindowID id, const SignalPicture* picture, SignalLine* rows,
              const FrameRulerSettings* ruler);

    static int LabelWidth() { return kLabelWidth; }
    // The first visible row shown at the top, when not all rows fit.
    void SetFirstRow(int row);
    // Called whenever the rows are laid out anew (a size, a row shown or hidden).
    void SetLayoutListener(std::function<void(const RowLayout&)> listener) { layoutListener_ = std::move(listener); }
    int WaveWidth() const { return GetClientSize().x - kLabelWidth; }
    void LayoutRows(const wxSize& size);
    // Renders into the back buffer what differs from the last render and asks
    // for a paint of just that: the wave columns that changed in the rows that
    // show them, or everything when the rows, their layout or the look changed.
    void Redraw();
    // The next render draws everything.
    void Invalidate() { drawnValid_ = false; }

    void SetMarker(int index, int px) { markers_[index & 3] = std::max(px, 0); }
    int Marker(int index) const { return markers_[index & 3]; }
    void ShowSyncMarker(bool show);
    void SetRegion(int index, const CanvasRegion& region);
    void ClearRegions();
    void SetGridColours(const SignalLine& row);
    void SetYScale(int percent);
    void SetBitWidth(double px) { bitWidth_ = px; }
    void SetRegionOpacity(float f) { regionOpacity_ = f; }
    void SetSelectionOpacity(float f) { selectionOpacity_ = f; }
    void SetDataFrameBoxes(int channel, const DataFrameBoxes* boxes) { boxes_[channel & 1] = boxes; }
    void SetHandMode(bool hand);
    void SetScene(const SignalPicture* picture) { picture_ = picture; }

    // What the last render drew (the tests read its pixels).
    const wxBitmap& BackBuffer() const { return buffer_; }
    const RowLayout& Layout() const { return layout_; }
    // Renders that changed the buffer, and those that drew it whole.
    int RendersDone() const { return renders_; }
    int FullRenders() const { return fullRenders_; }
    // The part of the window the last render asked to paint.
    const wxRect& LastRepaint() const { return lastRepaint_; }

private:
    // Everything but the wave area's content whose change makes a render draw
    // the whole canvas.
    struct Look {
        wxSize size;
        int rowHeight = 0, rowsLaidOut = 0, firstRow = 0;
        std::vector<SignalLine> rows;
        int yScale = 0;
        double bitWidth = 0;
        FrameRulerSettings ruler;
        float regionOpacity = 0, selectionOpacity = 0;
        bool hand = false, held = false;
        wxPoint press, current;
        int tiles = 0;

        bool operator==(const Look&) const = default;
    };
    Look CurrentLook(const wxSize& size) const;
    void TakeContent(WaveContent& content) const;
    // Whole: the buffer from scratch. Strips: only the given columns of each
    // shown row (clipped to them), the label column left as it is.
    void RenderWhole(const std::vector<int>& shown, const std::vector<PixelRect>& rects);
    void RenderStrips(const std::vector<int>& shown, const std::vector<PixelRect>& rects,
                      const std::vector<ColumnSpan>& spans);
    // The wave area of a row in columns `span`, through the buffer's DC, and
    // what lies over the cursors' inverted columns (frame ruler, regions,
    // selection), cut to `strip`.
    void DrawWaves(wxDC& dc, const SignalLine& row, const PixelRect& r, const ColumnSpan& span);
    void DrawOverRow(const SignalLine& row, const PixelRect& r, bool firstRow, const wxRect& strip);
    void DrawLabel(wxDC& dc, SignalLine& row, const PixelRect& r);
    void DrawTrace(wxDC& dc, const SignalLine& row, const PixelRect& r, const ColumnSpan& span);
    void DrawBoxes(wxDC& dc, const SignalLine& row, const PixelRect& r, int amplitude, const ColumnSpan& span);
    void DrawRulerCells(wxDC& dc, const PixelRect& r);
    // The two cursors' columns in these rectangles, inverted.
    void InvertCursorColumns(wxDC& dc, const std::vector<wxRect>& areas);
    void BlendRect(const wxRect& rect, const wxColour& colour, float f);
    // The display row drawn at laid-out position `slot`, or -1.
    int RowIndexAtSlot(int slot) const;
    void SendWaveEvent(wxMouseEvent& event, int x);

    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnWheel(wxMouseEvent& event);
    void OnEnter(wxMouseEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);
    void PassToParent(wxEvent& event);
    void LabelAction(int index, const PixelRect& r, int x, int y);

    const SignalPicture* picture_;
    SignalLine* rows_;
    const FrameRulerSettings* ruler_;
    const DataFrameBoxes* boxes_[2] = {nullptr, nullptr};
    wxBitmap buffer_;
    std::array<wxBitmap, kRowCount> tiles_;
    wxFont labelFont_;
    wxFont smallFont_;
    RowLayout layout_;
    int firstRow_ = 0;
    std::function<void(const RowLayout&)> layoutListener_;
    int yScale_ = 100;
    int markers_[4] = {0, 0, 0, 0};
    bool syncShown_ = false;
    double bitWidth_ = 1.0;
    float regionOpacity_ = 0.25f;
    float selectionOpacity_ = 0.5f;
    bool hand_ = false;
    int handX_ = 0;
    bool held_ = false;
    wxPoint press_;
    wxPoint current_;
    std::array<CanvasRegion, 8> regions_;
    int dragRow_ = -1; // the display row being moved, or -1
    wxPoint dragAt_;
    int renders_ = 0;
    int fullRenders_ = 0;
    wxRect lastRepaint_;
    int tileChanges_ = 0;
    Look drawnLook_;
    bool drawnValid_ = false;
    // What the last render drew and what this one draws (128 kB each).
    std::unique_ptr<WaveContent> drawn_ = std::make_unique<WaveContent>();
    std::unique_ptr<WaveContent> next_ = std::make_unique<WaveContent>();
    std::int32_t labelReach_ = 0;
};

} // namespace qvx::app::signal
