#pragma once

#include "libqvxcommon/core/LogInfo.h"
#include "libqvxcommon/core/Region.h"
#include "libqvxcommon/ipc/SharedType.h"
#include "views/protocol/core/TemplateBox.h"
#include "viewer/frame/gui/KeptLook.h"
#include "views/protocol/view/RowCells.h"
#include "views/protocol/view/ScreenRows.h"

#include <wx/bitmap.h>
#include <wx/control.h>

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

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
//
// A redraw draws only what changed (ScreenRows): the picture moves when the first
// visible row moved, a row whose telegram changed is rendered again, a row whose
// highlight changed is drawn again from the boxes rendered for it before, and only
// the rows drawn reach the screen. Anything else that changes the picture (size,
// font, settings, regions, template, the box settings) draws every row again. Its
// text colour is the theme's, kept once it is on the screen (KeptLook).
class wxTelegramWindow : public qvx::app::KeptLook<wxControl> {
public:
    wxTelegramWindow(wxWindow* parent, wxWindowID id, EventSource& events,
                     qvx::ipc::SharedType<qvx::common::LogInfo>* info, const SequenceList& list,
                     TemplateRenderer& renderer);
    ~wxTelegramWindow() override;

    void SetPrefix(int bits);
    int GetPrefix() const { return prefix_; }
    void SetLegacyMode(bool on);
    bool GetLegacyMode() const { return legacy_; }
    void SetTitleWeight(int weight);
    int GetTitleWeight() const { return captionWeight_; }
    void SetFilter(const std::string& filter);
    bool SetFont(const wxFont& font) override;
    bool SetBackgroundColour(const wxColour& colour) override;
    // The list was split again: no row drawn before shows what it holds now.
    void ForgetRows() { screen_.Forget(); }
    // Rows whose boxes the template rendered so far (out calls of the window).
    std::uint64_t RenderedRows() const { return renderedRows_; }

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
    std::size_t KeptBoxPictures() const { return boxPictures_.size(); }
    // Boxes drawn from kept pictures (on by default); off, each box is drawn anew.
    void KeepBoxPictures(bool on)
    {
        keepBoxPictures_ = on;
        boxPictures_.clear();
        screen_.Forget();
    }

private:
    // What a row drew besides its highlight, kept while the row is on the screen.
    struct RowContent {
        BoxList boxes;
        std::vector<PrefixCell> cells;
        int input = 0;
        bool shaded = false;
        wxColour shade;
        std::vector<int> widths; // of the prefix cells, then the boxes, once drawn
        int width = 0; // the row's cells end here (virtual x)
    };
    // What every row of the picture depends on; a change draws every row again.
    struct PictureBasis {
        wxSize client;
        wxPoint origin;
        int rowHeight = 0;
        std::uint64_t rendererRevision = 0;
        double characterTime = 0;
        std::uint32_t startTime = 0;
        std::int32_t startOffset = 0;
        BoxSettings boxSettings;
        wxColour background;
        friend bool operator==(const PictureBasis&, const PictureBasis&) = default;
    };

    // The rows drawn; the part of the window that must be copied to the screen.
    wxRect RedrawBuffer();
    std::vector<RowLook> WantedLooks(int slots, double characterTime);
    int InputOf(const Sequence& entry);
    void MovePicture(int rows);
    // Renders the row into content (false: out failed, the error went to the parent).
    bool RenderRow(const RowLook& look, RowContent& content, double characterTime, std::uint32_t startTime,
                   std::int32_t startOffset);
    void DrawRow(wxDC& dc, int y, const RowLook& look, RowContent& content);
    int MeasureRowHeight();
    // knownWidth: the width measured when the cell was drawn first; -1 measures it.
    wxSize DrawPrefixCell(wxDC& dc, int x, int y, int input, const wxString& text, int minimumDigits,
                          int knownWidth = -1);
    // under: the plain colour the row has beneath the box, if it has one (not the
    // current row, which the theme draws): then the box comes from a kept picture.
    wxSize DrawBox(wxDC& dc, int x, int y, const wxString& text, const wxString& caption, std::int32_t fg,
                   std::int32_t bg, int widthSpec, int knownWidth = -1, const wxColour* under = nullptr);
    void DrawBoxAt(wxDC& dc, const wxRect& rect, const wxString& text, const wxString& caption, std::int32_t fg,
                   std::int32_t bg);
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
    int lineHeight_ = 0; // of "|" in the window font, measured with the row height
    wxFont captionFont_; // the window font in the caption weight
    // Widths of box texts measured in these fonts (fitted boxes), a bounded number.
    std::unordered_map<wxString, int> blockWidths_;
    static constexpr std::size_t kMaxBlockWidths = 1024;
    // Pictures of boxes as drawn on a plain colour: a row's boxes repeat the texts of
    // rows before it, and laying out and drawing a text costs far more than a copy.
    struct BoxPictureKey {
        wxString text;
        wxString caption;
        std::int32_t fg = 0;
        std::int32_t bg = 0;
        wxSize size;
        std::uint32_t under = 0;
        friend bool operator==(const BoxPictureKey&, const BoxPictureKey&) = default;
    };
    struct BoxPictureHash {
        std::size_t operator()(const BoxPictureKey& k) const;
    };
    std::unordered_map<BoxPictureKey, wxBitmap, BoxPictureHash> boxPictures_;
    static constexpr std::size_t kMaxBoxPictures = 256;
    bool keepBoxPictures_ = true;
    // The colour the theme draws the current row in over the row's own colour
    // (beneath), when it draws a plain one (no frame, no shading) at the row height
    // measured: then its boxes come from pictures too.
    std::optional<wxColour> CurrentRowColour(const wxColour& beneath);
    int currentLookHeight_ = 0;
    std::uint32_t currentLookBeneath_ = 0;
    std::optional<wxColour> currentLook_;
    qvx::common::Region regions_[qvx::common::LogInfo::RegionCount];
    ScreenRows screen_;
    std::vector<RowContent> content_; // per slot of the picture
    wxBitmap spare_; // the picture moves through it
    PictureBasis basis_;
    std::uint64_t renderedRows_ = 0;
};

} // namespace qvx::protocol
