#pragma once

#include "editor/gui/EditorSettings.h"
#include "viewer/frame/gui/SettingsBookDialog.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/panel.h>
#include <wx/spinctrl.h>

namespace qvx::editor {

// The "Editor" page: line numbers, current line, tab width.
class EditorPage : public wxPanel {
public:
    static constexpr int kLineNumbersId = 10000;
    static constexpr int kCurrentLineId = 10001;
    static constexpr int kTabLabelId = 10002;
    static constexpr int kTabWidthId = 10003;

    EditorPage(wxWindow* parent, EditorSettings* settings);
    ~EditorPage() override;
    bool TransferDataToWindow() override;
    bool TransferDataFromWindow() override;
    void LoadSettings();
    void SaveSettings();

private:
    void OnModified(wxCommandEvent& event);

    EditorSettings* settings_;
    wxCheckBox* lineNumbers_;
    wxCheckBox* currentLine_;
    wxSpinCtrl* tabWidth_;
};

// The "Colours" page: the theme.
class ColoursPage : public wxPanel {
public:
    static constexpr int kLabelId = 10000;
    static constexpr int kThemeId = 10001;

    ColoursPage(wxWindow* parent, EditorSettings* settings);
    ~ColoursPage() override;
    bool TransferDataToWindow() override;
    bool TransferDataFromWindow() override;
    void LoadSettings();
    void SaveSettings();

private:
    void OnThemeChoice(wxCommandEvent& event);

    EditorSettings* settings_;
    wxChoice* theme_;
};

// The editor's settings: the pages "Editor", "Font" and "Colours" edit the
// window's settings in place and announce each change at once
// (wxEVT_SETTINGS_MODIFIED), so the pages of the window show it while the
// dialog is open. "&Close" remembers the page for the next dialog of the run;
// the close box and Escape end the dialog without that.
class SettingsDialog : public qvx::app::SettingsBookDialog {
public:
    SettingsDialog(wxWindow* parent, wxWindowID id, EditorSettings* settings);

    // The page the next dialog opens on.
    static int RememberedPage();
};

} // namespace qvx::editor
