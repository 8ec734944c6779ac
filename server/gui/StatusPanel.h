#pragma once

#include "server/core/PanelModel.h"
#include "server/gui/PumpTicker.h"

#include <wx/bitmap.h>
#include <wx/font.h>
#include <wx/window.h>

#include <array>
#include <string>
#include <vector>

namespace qvx::server {

// The status display inside the main window's tool bar: a 48-pixel strip in
// the look of a liquid-crystal display with the running time and spinner,
// master or slave, the line settings, the bit-rate meter, the counters and the
// fill bar under the signal names. A right click shows the next of three
// pages. The main window pushes values in; the panel renders them into its
// bitmap only when what it shows changed (while a recording runs it looks at
// most four times a second, the running time and the counters change by
// themselves), and then draws again only the places whose picture changed (a
// figure, the fill marker, the spinner); a new record or link state, or a new
// size, draws it whole. It asks for a repaint; painting only copies the bitmap.
class wxControlPanel : public wxWindow {
public:
    wxControlPanel(wxWindow* parent, wxWindowID id, const wxString& serialText, const wxPoint& pos = wxDefaultPosition,
                   const wxSize& size = wxSize(400, 48));

    // While no recording runs a setter that changes what is shown draws it
    // at once; the panel's timer runs only while it moves by itself.
    void SetSignals(const std::vector<std::string>& names, int mask)
    {
        model_.SetSignals(names, mask);
        Changed();
    }
    void SetConnectionText(const wxString& text)
    {
        model_.SetConnectionText(text.utf8_string());
        Changed();
    }
    void SetNominalBitRate(int rate)
    {
        model_.SetNominalBitRate(rate);
        Changed();
    }
    void SetMeasuredBitRate(int rate)
    {
        model_.SetMeasuredBitRate(rate);
        Changed();
    }
    void SetRecordState(int state);
    void SetLinkState(int link)
    {
        model_.SetLinkState(link);
        Changed();
    }
    void SetCounts(int a, int b, int c)
    {
        model_.SetCounts(a, b, c);
        Changed();
    }
    void SetGapsFifo(int gaps, int fifo)
    {
        model_.SetGapsFifo(gaps, fifo);
        Changed();
    }
    void SetRecordLength(int seconds)
    {
        model_.SetRecordLength(seconds);
        Changed();
    }
    void ShowOpenedRecord(int lengthSeconds)
    {
        model_.ShowOpenedRecord(lengthSeconds);
        Changed();
    }
    void SetFillLevel(double fraction)
    {
        model_.SetFillLevel(fraction);
        Changed();
    }
    void SetItemText(int index, const wxString& text)
    {
        model_.SetItemText(index, text.utf8_string());
        Changed();
    }
    // The panel's own timer runs (only while a recording runs).
    bool Ticking() const { return timer_.IsRunning(); }
    // How often a recording's panel looks for changes.
    static constexpr int kRecordingRefreshMs = 250;
    // Renders so far (each asks for one repaint).
    int RenderCount() const { return renders_; }
    // Texts measured so far (a layout of the toolkit each).
    int MeasureCount() const { return measures_; }
    // Field texts drawn so far.
    int TextsDrawn() const { return textsDrawn_; }

    const PanelModel& Model() const { return model_; }
    // Renders now and asks for a repaint.
    void Redraw();
    // The next render draws the whole picture, not only what changed (tests
    // compare the two).
    void RenderWholeNext() { wholeNext_ = true; }
    const wxBitmap& Picture() const { return bitmap_; }
    // Where the last render put each field's whole text.
    const std::array<PanelRect, PanelModel::kItemCount>& DrawnTexts() const { return drawn_; }

protected:
    virtual void DrawFrame(wxDC& dc);
    virtual void DrawItems(wxDC& dc);

private:
    struct Item {
        bool centred = false;
        int pointSize = 9;
        PanelRect rect;
        bool bar = false;
    };

    // What is drawn besides the texts, as the last render drew it.
    struct Marks {
        int recordState = 0;
        int link = 0;
        bool meterGrey = false;
        int markerX = 0;
        int spinnerFrame = 0;
    };

    void Render();
    void DrawBackground(wxDC& dc);
    // Measures the texts that changed and places every text (next_).
    void MeasureTexts(wxDC& dc);
    // The places whose picture changed since the last render.
    void ChangedAreas(const Marks& marks, std::vector<wxRect>& areas) const;
    wxRect SpinnerRect() const;
    // Whether a part of the picture in `r` is drawn in this pass.
    bool Reaches(const wxRect& r) const;
    // Draws what changed; nothing when the panel shows the same as before.
    void ShowChanges();
    void Changed()
    {
        if (!timer_.IsRunning())
            ShowChanges();
    }
    void PlaceItems(const wxSize& size);
    std::array<PanelRect, PanelModel::kItemCount> Rects() const;
    int Seconds() const;
    void OnPaint(wxPaintEvent& event);
    void OnRightDown(wxMouseEvent& event);
    void OnSize(wxSizeEvent& event);

    PanelModel model_;
    wxBitmap bitmap_;
    wxFont font_;
    wxBitmap leftCap_;
    wxBitmap rightCap_;
    std::array<wxBitmap, 8> spinner_;
    wxBitmap still_;
    int spinnerFrame_ = 0;
    // The last measure of each field's text, taken again only for a new text.
    struct Measured {
        wxString text;
        int room = -1;
        int pointSize = 0;
        int size = 0;
        wxSize extent;
    };
    std::array<Item, PanelModel::kItemCount> items_;
    std::array<Measured, PanelModel::kItemCount> measured_;
    int renders_ = 0;
    int measures_ = 0;
    int textsDrawn_ = 0;
    std::array<PanelRect, PanelModel::kItemCount> drawn_{};
    std::array<PanelRect, PanelModel::kItemCount> next_{};
    std::array<wxString, PanelModel::kItemCount> drawnText_;
    Marks drawnMarks_;
    bool wholeNext_ = true;
    const wxRect* only_ = nullptr; // the area a partial render draws, null: all
    PumpTicker timer_{[this] { ShowChanges(); }};
};

} // namespace qvx::server
