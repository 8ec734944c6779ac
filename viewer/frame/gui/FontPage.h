#pragma once

#include <wx/checkbox.h>
#include <wx/font.h>
#include <wx/fontpicker.h>
#include <wx/panel.h>

namespace qvx::app {

// The font part of a view's settings: the user's font, the system's fixed
// width font, and which of them the view uses.
class FontSettings {
public:
    FontSettings();
    wxFont GetFont() const { return font_; }
    void SetFont(const wxFont& font) { font_ = font; }
    wxFont GetSystemFont() const { return systemFont_; }
    bool GetUseSystemFont() const { return useSystemFont_; }
    void SetUseSystemFont(bool on) { useSystemFont_ = on; }
    // The font the view shows.
    wxFont GetEffectiveFont() const { return useSystemFont_ ? systemFont_ : font_; }

private:
    wxFont font_;
    wxFont systemFont_;
    bool useSystemFont_ = true;
};

// What a view adds to its font page: the picker's label and a second check box over
// a flag of the view's own, stored like the first one.
struct FontPageExtras {
    wxString fontLabel; // empty: "Editor font"
    bool* flag = nullptr; // none: no second box
    wxString flagLabel;
};

// The settings page on which the user chooses a view's font. Each change goes
// into the settings at once and is announced with wxEVT_SETTINGS_MODIFIED
// (the page's id, the settings as client data) to the parent.
class FontPage : public wxPanel {
public:
    static constexpr int kCheckId = 11000;
    static constexpr int kLabelId = 11001;
    static constexpr int kPickerId = 11002;
    static constexpr int kFlagId = 11003;

    FontPage(wxWindow* parent, FontSettings* settings, const FontPageExtras& extras = {});
    ~FontPage() override;

    bool TransferDataToWindow() override;
    bool TransferDataFromWindow() override;

    wxCheckBox* CheckBox() const { return check_; }
    wxFontPickerCtrl* Picker() const { return picker_; }
    wxCheckBox* FlagBox() const { return flagBox_; } // null without a flag

private:
    void LoadControls();
    void StoreControls();
    void OnCheck(wxCommandEvent& event);
    void OnFontPicked(wxFontPickerEvent& event);
    void NotifyChanged();

    FontSettings* settings_;
    wxCheckBox* check_;
    wxFontPickerCtrl* picker_;
    bool* flag_;
    wxCheckBox* flagBox_ = nullptr;
};

} // namespace qvx::app
