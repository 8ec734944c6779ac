#pragma once

#include "viewer/frame/gui/SettingsBookDialog.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/panel.h>
#include <wx/spinctrl.h>

namespace qvx::app::dataview {

struct DumpSettings;

// The "Layout" page: bytes per row, data and address notation, the two
// character options. Each change goes into the settings at once and is
// announced with wxEVT_SETTINGS_MODIFIED.
class LayoutPage : public wxPanel {
public:
    static constexpr int kColumnsId = 10001;
    static constexpr int kDataFormatId = 10002;
    static constexpr int kAddressFormatId = 10003;
    static constexpr int kDotFilterId = 10005;
    static constexpr int kControlNamesId = 10006;

    LayoutPage(wxWindow* parent, DumpSettings* settings);
    ~LayoutPage() override;

    bool TransferDataToWindow() override;
    bool TransferDataFromWindow() override;

    wxSpinCtrl* ColumnsSpin() const { return columns_; }
    wxChoice* DataChoice() const { return dataFormat_; }
    wxChoice* AddressChoice() const { return addressFormat_; }
    wxCheckBox* DotFilterBox() const { return dotFilter_; }
    wxCheckBox* ControlNamesBox() const { return controlNames_; }

private:
    void CreateControls();
    void TransferToWindow();
    void TransferFromWindow();
    void OnModified(wxCommandEvent& event);
    void OnSpin(wxSpinEvent& event);

    DumpSettings* settings_;
    wxSpinCtrl* columns_ = nullptr;
    wxChoice* dataFormat_ = nullptr;
    wxChoice* addressFormat_ = nullptr;
    wxCheckBox* dotFilter_ = nullptr;
    wxCheckBox* controlNames_ = nullptr;
};

// The data view's settings: the layout, the font and the colour rules, on
// three pages that apply every change at once (there is no cancel).
class SettingsDialog_ : public SettingsBookDialog {
public:
    SettingsDialog_(wxWindow* parent, wxWindowID id, DumpSettings* settings);

    // The page the next dialog opens on.
    static settings::RememberedPage& Remembered();
};

} // namespace qvx::app::dataview
