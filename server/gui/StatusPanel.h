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
// themselves), and asks for a repaint; painting only copies the bitmap.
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

    const PanelModel& Model() const { return model_; }
    // Renders now and asks for a repaint.
    void Redraw();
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

    void Render();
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
    std::array<PanelRect, PanelModel::kItemCount> drawn_{};
    PumpTicker timer_{[this] { ShowChanges(); }};
};

} // namespace qvx::server
