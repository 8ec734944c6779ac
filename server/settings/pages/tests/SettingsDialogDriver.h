#pragma once
// Drives the real settings dialog as a user would: the dialog runs modally on
// a main window (the application's top window, which receives the pages'
// notifications and commands), and the test's steps run inside the modal loop.

#include "libqvxcommon/testing/GuiTest.h"
#include "server/settings/AnalyzerSettings.h"
#include "server/settings/gui/SettingsEvents.h"
#include "server/settings/pages/DialogState.h"
#include "server/settings/pages/SettingsDialog.h"

#include <gtest/gtest.h>

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/radiobut.h>
#include <wx/spinctrl.h>

#include <functional>
#include <string>

namespace qvx::app::settings::testing {

// A main window for the dialog: the top window while it exists; it records
// the settings notifications and menu commands it gets.
class MainWindow {
public:
    MainWindow();
    ~MainWindow();

    wxFrame* Get() const { return frame_.Get(); }
    std::size_t Notifications(int id) const;
    std::size_t Commands(int id) const;
    const qvx::guitest::CommandRecorder& Recorded() const { return recorded_; }
    void Clear() { recorded_.Clear(); }

private:
    qvx::guitest::TestFrame frame_;
    qvx::guitest::CommandRecorder recorded_;
};

// Runs the dialog through RunSettingsDialog and `steps` inside its modal loop;
// the steps end it (Close, Escape, ...). A dialog the steps leave open is
// ended with wxID_ABORT and fails the test. Returns the dialog's result.
int RunDialog(MainWindow& main, AnalyzerSettings& settings, const SettingsDialogContext& context,
              const std::function<void(SettingsDialog&)>& steps);

// A record of `model` with a serial number, as the main window holds it.
AnalyzerSettings Record(int model);

// A control of a page, found by its identifier inside that page only.
template <typename Control>
Control* Find(SettingsDialog& dialog, SettingsPageKind kind, int id)
{
    wxWindow* page = dialog.Page(kind);
    wxWindow* window = page ? page->FindWindow(id) : nullptr;
    return window ? dynamic_cast<Control*>(window) : nullptr;
}

// The user's actions: each sets the control and sends the event the toolkit sends.
void ShowPage(SettingsDialog& dialog, SettingsPageKind kind);
void Choose(wxChoice* choice, int selection);
void Tick(wxCheckBox* check, bool on);
void Pick(wxRadioButton* radio);
void Press(wxWindow* button);
void PressClose(SettingsDialog& dialog);
void PressEscape(SettingsDialog& dialog);
void PressCloseBox(SettingsDialog& dialog);

// Lets the dialog paint and writes a screenshot of the screen under `name`.
void Screenshot(const std::string& name);

// Makes every wx assertion a test failure instead of a message box.
void FailOnAssertions();

// A test of the dialog: each starts from the dialog's first state, on a main
// window of its own, with assertions as failures.
class SettingsDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetSettingsDialogState();
        FailOnAssertions();
    }
    void TearDown() override { wxSetDefaultAssertHandler(); }

    MainWindow main;
};

} // namespace qvx::app::settings::testing
