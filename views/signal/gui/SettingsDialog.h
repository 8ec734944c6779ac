#pragma once
// The signal view's settings: "Signals" (visible rows, paper and grid colours,
// the grid switch, colour themes) and "Effects" (the three transparencies).
// Both pages edit the frame's DisplaySettings in place and announce every
// change with a wxModifyEvent, so the picture follows while the dialog is
// open; there is no cancel.

#include "viewer/frame/gui/SettingsBookDialog.h"

#include <wx/panel.h>

class wxCheckBox;
class wxChoice;
class wxColourPickerCtrl;
class wxColourPickerEvent;
class wxScrollEvent;
class wxSlider;

namespace qvx::app::signal {

class DisplaySettings;

class EffectsPage : public wxPanel {
public:
    enum Ids { kSelectionId = 10001, kRegionsId = 10002, kDataFramesId = 10003, kDefaultsId = 10004 };

    EffectsPage(wxWindow* parent, DisplaySettings* settings);
    ~EffectsPage() override;

    bool TransferDataToWindow() override;
    bool TransferDataFromWindow() override;

    wxSlider* Slider(int id) const;

private:
    void CreateControls();
    void TransferToWindow(DisplaySettings* settings);
    void TransferFromWindow(DisplaySettings* settings);
    void NotifyFrame();
    void OnDefaults(wxCommandEvent& event);
    void OnSlider(wxScrollEvent& event);

    DisplaySettings* settings_;
    wxSlider* sliders_[3] = {};
    bool connected_ = false;
};

class SignalsPage : public wxPanel {
public:
    enum Ids { kFirstVisibleId = 6000, kPaperId = 10001, kGridId = 10002, kGridColourId = 10003, kThemeId = 10004 };

    SignalsPage(wxWindow* parent, DisplaySettings* settings);
    ~SignalsPage() override;

    bool TransferDataToWindow() override;
    bool TransferDataFromWindow() override;

    wxCheckBox* VisibleBox(int row) const { return visible_[row & 7]; }
    wxCheckBox* GridBox() const { return grid_; }
    wxColourPickerCtrl* PaperPicker() const { return paper_; }
    wxColourPickerCtrl* GridPicker() const { return gridColour_; }
    wxChoice* ThemeChoice() const { return theme_; }

private:
    void CreateControls();
    void SetLabels(DisplaySettings* settings);
    void TransferToWindow(DisplaySettings* settings);
    void TransferFromWindow(DisplaySettings* settings);
    void OnCheck(wxCommandEvent& event);
    void OnThemeChoice(wxCommandEvent& event);
    void OnColourChanged(wxColourPickerEvent& event);
    void ApplyTheme(int kind);

    DisplaySettings* settings_;
    wxCheckBox* visible_[8] = {};
    wxColourPickerCtrl* paper_ = nullptr;
    wxCheckBox* grid_ = nullptr;
    wxColourPickerCtrl* gridColour_ = nullptr;
    wxChoice* theme_ = nullptr;
    bool connected_ = false;
};

class SettingsDialog_ : public SettingsBookDialog {
public:
    SettingsDialog_(wxWindow* parent, wxWindowID id, DisplaySettings* settings);

    // The page the next dialog opens on; tests start from the first.
    static qvx::app::settings::RememberedPage& Remembered();
};

} // namespace qvx::app::signal
