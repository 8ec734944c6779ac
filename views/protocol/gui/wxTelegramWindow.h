#pragma once

#include "libqvxcommon/core/LogInfo.h"
#include "libqvxcommon/core/Region.h"
#include "libqvxcommon/ipc/SharedType.h"

#include <wx/bitmap.h>
#include <wx/control.h>

#include <string>

class wxDC;

namespace qvx::protocol {

class EventSource;
class Telegram;
class TemplateRenderer;
struct SequenceList;

wxDECLARE_EVENT(wxEVT_TELEGRAM_SELECTED, wxCommandEvent);
wxDECLARE_EVENT(wxEVT_TELEGRAM_ERROR, wxCommandEvent);
wxDECLARE_EVENT(wxEVT_TELEGRAM_TO_REGION, wxCommandEvent);

// The telegram rows: per visible telegram an optional set of prefix cells and the
// boxes that the template's out function makes of it. Everything is drawn into a
// back buffer (only the visible rows are rendered) that a paint copies to the
// screen. The window keeps the current row and a selection (an anchor and an end
// row, which may lie past the list: users of the selection clamp it), handles
// keys, mouse, wheel and scroll bars, shades rows inside the record's regions,
// and tells its parent of every change of the current row.
class wxTelegramWindow : public wxControl {
public:
    wxTelegramWindow(wxWindow* parent, wxWindowID id, EventSource& events,
                     qvx::ipc::SharedType<qvx::common::LogInfo>* info, const SequenceList& list,
                     TemplateRenderer& renderer);
    ~wxTelegramWindow() override;

    void SetPrefix(int bits) { prefix_ = bits; }
    int GetPrefix() const { return prefix_; }
    void SetLegacyMode(bool on) { legacy_ = on; }
    bool GetLegacyMode() const { return legacy_; }
    void SetTitleWeight(int weight) { captionWeight_ = weight; }
    int GetTitleWeight() const { return captionWeight_; }
    void SetFilter(const std::string& filter) { filter_ = filter; }
    bool SetFont(const wxFont& font) override;

    // Scroll bars, then the rows again.
    void Update() override;
    void Redraw();

    // 1-based first and last selected telegram (as the window holds them, unclamped);
    // returns their count.
    int GetSelection(int& first, int& last) const;
    int SelectionAnchor() const { return anchor_; }
    int SelectionEnd() const { return end_; }
    void SetSelection(int row) { anchor_ = end_ = row; }
    void SelectAll();
    void Unselect();
    int CurrentRow() const { return current_; }
    int FirstVisibleRow() const { return GetScrollPos(wxVERTICAL); }
    int VisibleRows() const;
    int RowHeight() const { return rowHeight_; }
    void GoToRow(int row);
    void GoToFirst();
    void GoToLast();
    void FollowEnd();
    void UpdateRegions();

    const wxBitmap& Buffer() const { return buffer_; }

private:
    void RedrawBuffer();
    void PaintRows(wxDC& dc);
    int MeasureRowHeight();
    wxSize DrawPrefixCell(wxDC& dc, int x, int y, int input, const wxString& text, int minimumDigits);
    wxSize DrawBox(wxDC& dc, int x, int y, const wxString& text, const wxString& caption, std::int32_t fg,
                   std::int32_t bg, int widthSpec);
    bool RegionColourForRow(const Telegram& t, wxColour& colour) const;
    void UpdateScrollbars();
    int Count() const;
    int ClampRow(int value, bool relative) const;
    int ScrollPosForRow(int row, int kind) const;
    bool IsCurrentRowVisible() const;
    void SetFirstVisibleRow(int row);
    void SetHorizontalOffset(int x);
    void NotifyCurrentRow(int row);
    void AfterKey(bool shift);
    void ChangeFontSize(int points);

    void OnKeyDown(wxKeyEvent& event);
    void OnChar(wxKeyEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnRightDown(wxMouseEvent& event);
    void OnMouseWheel(wxMouseEvent& event);
    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnMenuCommand(wxCommandEvent& event);
    void OnScroll(wxScrollWinEvent& event);

    int current_ = 0;
    wxBitmap buffer_;
    int rowHeight_ = 0;
    EventSource& events_;
    qvx::ipc::SharedType<qvx::common::LogInfo>* info_;
    const SequenceList& list_;
    TemplateRenderer& renderer_;
    int virtualWidth_ = 0;
    wxPoint origin_{0, 0};
    int prefix_ = 0;
    bool legacy_ = true;
    std::string filter_;
    int captionWeight_ = wxFONTWEIGHT_NORMAL;
    int anchor_ = 0;
    int end_ = 0;
    int selectionMark_ = 0;
    int measuredLineCount_ = 0;
    qvx::common::Region regions_[qvx::common::LogInfo::RegionCount];
};

} // namespace qvx::protocol
