#pragma once
// The two strips above the canvas's wave area: the cursor marker bar, whose
// handles the user drags (reported to the parent as wxMarkerEvent), and the
// time ruler. Both get wave-area pixels from the frame and draw into a back
// buffer that paint events copy.

#include "views/signal/core/RulerScale.h"
#include "libqvxcommon/gui/ComposedText.h"

#include <wx/bitmap.h>
#include <wx/font.h>
#include <wx/window.h>

#include <cstdint>

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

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

// The ruler's small ticks every 10 pixels, as the graphics context strokes
// them (a black 1-pixel pen with round caps from row 1 to row 5), held as the
// coverage of those strokes: one paint of the mask gives the pixels of the
// hundred strokes at a fraction of their cost.
class SmallTickMask {
public:
    SmallTickMask() = default;
    ~SmallTickMask();
    SmallTickMask(const SmallTickMask&) = delete;
    SmallTickMask& operator=(const SmallTickMask&) = delete;

    // The ticks at first, first + 10, ... below `width` in black; false
    // (nothing drawn) on a context that scales or puts pixels between pixels.
    bool Paint(cairo_t* cairo, int first, int width);

private:
    cairo_surface_t* mask_ = nullptr;
    int width_ = 0;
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
    // Labels drawn from their glyphs, and renders whose small ticks came
    // from their mask, so far; the tests also draw them the toolkit's way
    // (no shortcuts), to compare.
    std::uint64_t LabelsComposed() const { return composer_.Composed(); }
    std::uint64_t TicksMasked() const { return ticksMasked_; }
    void UseShortcuts(bool use) { shortcuts_ = use; }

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
    qvx::common::ComposedText composer_;
    SmallTickMask tickMask_;
    bool shortcuts_ = true;
    std::uint64_t ticksMasked_ = 0;
};

} // namespace qvx::app::signal
