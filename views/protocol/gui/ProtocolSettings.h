#pragma once
// The protocol view's display settings and the dialog that edits them. Every change
// on a page goes into the record at once and is announced with wxEVT_SETTINGS_MODIFIED
// (the page's id, the record as client data), so the frame applies the whole record to
// the telegram window while the dialog is still open.

#include "viewer/frame/gui/FontPage.h"
#include "viewer/frame/gui/SettingsBookDialog.h"
#include "views/protocol/gui/ProtocolViewSettings.h"

#include <wx/checkbox.h>
#include <wx/clrpicker.h>
#include <wx/colour.h>
#include <wx/panel.h>

namespace qvx::protocol {

// The prefix cells shown before each telegram.
class PrefixPage : public wxPanel {
public:
    static constexpr int kNumberId = 10001;
    static constexpr int kTimeId = 10002;
    static constexpr int kDateTimeId = 10003;
    static constexpr int kLengthId = 10004;
    static constexpr int kDistanceId = 10005;

    PrefixPage(wxWindow* parent, ProtocolViewSettings* settings);
    ~PrefixPage() override;

    bool TransferDataToWindow() override;
    bool TransferDataFromWindow() override;

    wxCheckBox* Box(int id) const;

private:
    void LoadSettings();
    void SaveSettings();
    void OnCheck(wxCommandEvent& event);

    ProtocolViewSettings* settings_;
};

// The background colour of the telegram window.
class ColoursPage : public wxPanel {
public:
    static constexpr int kBackgroundId = 10002;

    ColoursPage(wxWindow* parent, ProtocolViewSettings* settings);

    bool TransferDataToWindow() override;
    bool TransferDataFromWindow() override { return true; }

    wxColourPickerCtrl* Picker() const { return picker_; }

private:
    void OnColour(wxColourPickerEvent& event);

    ProtocolViewSettings* settings_;
    wxColourPickerCtrl* picker_ = nullptr;
};

// How the template's Lua runs.
class LuavmPage : public wxPanel {
public:
    static constexpr int kLegacyId = 10002;

    LuavmPage(wxWindow* parent, ProtocolViewSettings* settings);
    ~LuavmPage() override;

    bool TransferDataToWindow() override;
    bool TransferDataFromWindow() override;

    wxCheckBox* LegacyBox() const { return legacy_; }

private:
    void LoadSettings();
    void SaveSettings();
    void OnCheck(wxCommandEvent& event);

    ProtocolViewSettings* settings_;
    wxCheckBox* legacy_ = nullptr;
};

// "Settings": Prefix, Font, Colours and Lua. "&Close" stores every page and remembers
// the page shown for the next dialog of the process; the close box keeps what the
// pages stored as they changed.
class SettingsDialog : public qvx::app::SettingsBookDialog {
public:
    SettingsDialog(wxWindow* parent, wxWindowID id, ProtocolViewSettings* settings);

    // The page "&Close" remembered (tests reset it).
    static qvx::app::settings::RememberedPage& Remembered();
};

} // namespace qvx::protocol
