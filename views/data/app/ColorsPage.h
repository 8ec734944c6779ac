#pragma once

#include "views/data/core/ColourRule.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/clrpicker.h>
#include <wx/panel.h>
#include <wx/spinctrl.h>

namespace qvx::app::dataview {

struct DumpSettings;

wxColour ToColour(const Rgb& rgb);
Rgb ToRgb(const wxColour& colour);

// One colour rule as a row of controls: enabled, source, from, to, colour.
class wxColourRuleCtrl : public wxWindow {
public:
    wxColourRuleCtrl(wxWindow* parent, wxWindowID id, const wxString& label, const wxColour& defaultColour);

    ColourRule GetRule() const;
    // The picker keeps its colour for a black rule (the row's default on a new page).
    void SetRule(const ColourRule& rule);

    wxCheckBox* EnableBox() const { return enable_; }
    wxChoice* SourceChoice() const { return source_; }
    wxSpinCtrl* FromSpin() const { return from_; }
    wxSpinCtrl* ToSpin() const { return to_; }
    wxColourPickerCtrl* Picker() const { return picker_; }

private:
    void OnSize(wxSizeEvent& event);

    wxCheckBox* enable_;
    wxChoice* source_;
    wxSpinCtrl* from_;
    wxSpinCtrl* to_;
    wxColourPickerCtrl* picker_;
};

// The header row above the rule rows.
class wxColourRuleCtrlHeader : public wxWindow {
public:
    wxColourRuleCtrlHeader(wxWindow* parent, wxWindowID id);

private:
    void OnSize(wxSizeEvent& event);
};

// The "Colours" page of the settings dialog: the four rules. Each change goes
// into the settings at once and is announced with wxEVT_SETTINGS_MODIFIED.
class ColorsPage : public wxPanel {
public:
    static constexpr int kFirstRuleId = 5999;

    ColorsPage(wxWindow* parent, DumpSettings* settings);
    ~ColorsPage() override;

    bool TransferDataToWindow() override;
    bool TransferDataFromWindow() override;
    wxColourRuleCtrl* Row(int index) const { return rows_[index]; }

private:
    void TransferToWindow();
    void TransferFromWindow();
    void OnModified(wxCommandEvent& event);
    void OnColour(wxColourPickerEvent& event);
    void OnSpin(wxSpinEvent& event);

    DumpSettings* settings_;
    wxColourRuleCtrl* rows_[kColourRuleCount] = {};
};

} // namespace qvx::app::dataview
