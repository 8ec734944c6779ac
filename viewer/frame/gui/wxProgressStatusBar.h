#pragma once

#include "viewer/frame/gui/DeferredStatusBar.h"

#include <wx/bmpbuttn.h>
#include <wx/gauge.h>

#include <vector>

namespace qvx::app {

// The status bar of views that run long jobs: the view's own text fields, then
// an abort button and a progress gauge, both hidden while no job runs.
// Pressing the button sets an abort flag that the job polls (TakeAborted) and
// posts a menu command with the bar's id to the frame. A new text is painted
// with the window's next paint (DeferredStatusBar).
class wxProgressStatusBar : public DeferredStatusBar {
public:
    // Style bit: the abort button is shown with the gauge.
    static constexpr long kAbortButton = 0x0004;
    static constexpr int kAbortButtonId = 5101;

    wxProgressStatusBar(wxWindow* parent, wxWindowID id, long style, int gaugeWidth);

    virtual void NotifyAbort();
    // n text fields (widths in wx's convention, null: all variable), then the
    // button field and the gauge field.
    virtual void SetFieldsCount(int n, const int* widths = nullptr) override;
    virtual void SetFieldsCountForward(int n, const int* widths) { SetFieldsCount(n, widths); }
    virtual void ShowProgress(bool show);
    virtual void SetProgress(int value);

    // Returns the abort flag and clears it.
    bool TakeAborted();

    wxGauge* Gauge() const { return gauge_; }
    wxBitmapButton* AbortButton() const { return abortButton_; }

private:
    void Relayout();
    int ButtonFieldWidth() const;
    void OnSize(wxSizeEvent& event);
    void OnAbort(wxCommandEvent& event);

    wxGauge* gauge_;
    int gaugeWidth_;
    wxBitmapButton* abortButton_;
    std::vector<int> widths_;
    bool aborted_ = false;
    bool shown_ = false;
};

} // namespace qvx::app
