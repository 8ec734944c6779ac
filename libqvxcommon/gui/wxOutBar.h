#pragma once

#include <wx/bitmap.h>
#include <wx/font.h>
#include <wx/image.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>
#include <wx/window.h>

#include <cstdint>

namespace qvx::app {

// The grey value of a colour: 30 % red, 59 % green, 11 % blue, each share
// truncated on its own (pure red 76, green 150, blue 28, white 254).
inline std::uint8_t GrayValue(std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    return static_cast<std::uint8_t>(r * 30 / 100 + g * 59 / 100 + b * 11 / 100);
}

// A grey copy of a bitmap (a disabled item's picture). Transparent pixels
// stay transparent: they become the mask colour (1, 1, 1).
class wxGrayImage : public wxImage {
public:
    explicit wxGrayImage(const wxBitmap& bitmap);
};

// One labelled picture button of the bar.
class wxOutBarItem : public wxWindow {
public:
    // Highlighted while the mouse is over it, never shown as selected.
    static constexpr int kHoverStyle = 1;

    wxOutBarItem(wxWindow* bar, wxWindowID id, const wxPoint& position, const wxSize& size, const char* const* xpm,
                 const wxString& label, int style = 0);
    wxOutBarItem(wxWindow* bar, wxWindowID id, const wxBitmap& bitmap, const wxString& label, int style = 0);

    bool IsSelected() const { return selected_; }
    // Stores the flag only; the caller refreshes the item.
    void SetSelected(bool selected) { selected_ = selected; }
    // The highlight follows the pointer: an item is hovered only while enabled
    // with the pointer over it, and never two items of one bar at once (the
    // toolkit sends no leave to an item disabled under the pointer, nor to one
    // whose click opened a menu or a dialog).
    bool IsHovered() const { return hover_; }
    void SetHovered(bool hover);
    const wxString& GetItemLabel() const { return label_; }
    const wxFont& GetLabelFont() const { return labelFont_; }
    bool Enable(bool enable = true) override;

    void Render();
    void Redraw();
    // The picture drawn now: the colour one, or the grey one while disabled.
    const wxBitmap& CurrentPicture() const { return IsEnabled() ? colour_ : grey_; }
    // What the last Render drew (copied to the window on paint).
    const wxBitmap& Buffer() const { return buffer_; }

private:
    void Build(const wxBitmap& bitmap);
    void OnEnter(wxMouseEvent& event);
    void OnLeave(wxMouseEvent& event);
    void OnErase(wxEraseEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnPaint(wxPaintEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    bool PointerIsOver() const;

    wxString label_;
    bool selected_ = false;
    bool hover_ = false;
    int style_ = 0;
    wxFont labelFont_;
    wxSize labelSize_;
    wxBitmap grey_;
    wxBitmap colour_;
    wxBitmap buffer_;
};

// A vertical bar of labelled picture buttons (the switch editor's part
// palette). Clicking an item selects it and sends a choice command with the
// item's id on to the bar's parent.
class wxOutBar : public wxScrolledWindow {
public:
    wxOutBar(wxWindow* parent, wxWindowID id, const wxPoint& position = wxDefaultPosition,
             const wxSize& size = wxDefaultSize);

    // The item (a child of this bar) becomes the selected one.
    void AddItem(wxOutBarItem* item);
    // Looks among the bar's own items by name, then by label.
    bool SelectByLabel(const wxString& label);
    wxOutBarItem* GetSelection() const { return selected_; }
    int GetItemCount() const { return count_; }
    wxSize GetItemSize() const { return itemSize_; }

    // The pointer entered `item`: no other item stays highlighted.
    void HoverMovedTo(const wxOutBarItem* item);

private:
    void Select(wxOutBarItem* item);
    void OnItemSelected(wxCommandEvent& event);
    void OnSize(wxSizeEvent& event);

    wxOutBarItem* selected_ = nullptr;
    wxBoxSizer* sizer_;
    wxSize itemSize_{0, 0};
    int count_ = 0;
};

} // namespace qvx::app
