#pragma once
// The two strips above the canvas's wave area: the cursor marker bar, whose
// handles the user drags (reported to the parent as wxMarkerEvent), and the
// time ruler. Both get wave-area pixels from the frame and draw into a back
// buffer that paint events copy.

#include "views/signal/core/RulerScale.h"
#include "views/signal/gui/ComposedText.h"

#include <wx/bitmap.h>
#include <wx/font.h>
#include <wx/window.h>

#include <cstdint>

namespace qvx::app::signal {

class wxMarker : public wxWindow {
public:
    static constexpr int kHeight = 12;

    wxMarker(wxWindow* parent, wxWindowID id);

    void SetLinked(bool linked) { linked_ = linked; }
    bool IsLinked() const { return linked_; }
    void SetCursorPosition(int index, int px, bool unclamped);
    int CursorPosition(int index) const { return positions_[index & 1]; }
    void SetSyncPosition(int px);
    void ShowSync(bool show);
    bool IsDragging() const { return dragging_; }

private:
    void Render();
    void RenderAndShow();
    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);
    void EndDrag();

    wxBitmap buffer_;
    std::int32_t positions_[2] = {0, 0};
    int syncPosition_ = 0;
    bool syncShown_ = true;
    bool stale_ = true; // the buffer lags what the bar shows
    int active_ = 0;
    bool dragging_ = false;
    bool linked_ = false;
};

class wxRuler : public wxWindow {
public:
    static constexpr int kHeight = 20;

    wxRuler(wxWindow* parent, wxWindowID id);

    void SetCursorPixel(int index, int px);
    void SetRange(std::int64_t start, std::int64_t end, std::int64_t nsPerPixel);
    // The marks in the back buffer: what the next paint shows.
    const RulerMarks& Marks() const { return marks_; }
    // What the last paint showed (the tests read its pixels).
    const wxBitmap& BackBuffer() const { return buffer_; }
    // Labels drawn from their glyphs so far; the tests also draw them the
    // toolkit's way, to compare.
    std::uint64_t LabelsComposed() const { return composer_.Composed(); }
    void ComposeLabels(bool compose) { compose_ = compose; }

private:
    void Invalidate(const wxRect& part);
    // Draws the stale part of the buffer.
    void Render();
    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);

    wxBitmap buffer_;
    int cursors_[2] = {0, 0};
    std::int64_t start_ = 0;
    std::int64_t end_ = 0;
    std::int64_t nsPerPixel_ = 1;
    RulerMarks marks_;
    wxRect stale_; // the part of the buffer the next paint draws again
    wxFont font_;
    ComposedText composer_;
    bool compose_ = true;
};

} // namespace qvx::app::signal
