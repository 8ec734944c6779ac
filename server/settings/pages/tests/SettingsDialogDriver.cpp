/*
 * Puts the settings dialog through scripted steps in its modal loop and collects what it sends to
 * the main window. RunDialog queues the steps first and then blocks in RunSettingsDialog, so the
 * steps run on the open dialog and have to end it themselves. The action helpers set a control and
 * then send its event by hand, because wxWidgets sends no event for a value set from code. The
 * dialog looks for its main window while running, so a MainWindow must outlive each RunDialog call
 * made with it.
 */
#include "SettingsDialogDriver.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/toolbook.h>

namespace qvx::app::settings::testing {

using namespace qvx::guitest;

MainWindow::MainWindow()
    : frame_("QVX main window", wxSize(300, 200)), recorded_(frame_.Get(), {wxEVT_SETTINGS_NOTIFY, wxEVT_MENU})
{
    wxTheApp->SetTopWindow(frame_.Get());
}

MainWindow::~MainWindow()
{
    // The frame is a member and is destroyed after this body, so the application must drop its
    // pointer to it first.
    wxTheApp->SetTopWindow(nullptr);
}

std::size_t MainWindow::Notifications(int id) const
{
    std::size_t count = 0;
    for (const auto& command : recorded_.Commands())
        count += command.type == wxEVT_SETTINGS_NOTIFY && command.id == id;
    return count;
}

std::size_t MainWindow::Commands(int id) const
{
    std::size_t count = 0;
    for (const auto& command : recorded_.Commands())
        count += command.type == wxEVT_MENU && command.id == id;
    return count;
}

int RunDialog(MainWindow& main, AnalyzerSettings& settings, const SettingsDialogContext& context,
              const std::function<void(SettingsDialog&)>& steps)
{
    // Queued before the dialog exists and delivered once the modal loop handles pending events.
    // Holding the steps by reference works because RunDialog stays on the stack until that loop
    // ends.
    wxTheApp->CallAfter([&steps] {
        auto* dialog = dynamic_cast<SettingsDialog*>(wxWindow::FindWindowById(SettingsDialogWindowId));
        if (!dialog) {
            ADD_FAILURE() << "no settings dialog open";
            return;
        }
        SettleWindows();
        steps(*dialog);
        // Without this check, steps that forget to end the dialog would hang the test run in the
        // modal loop.
        if (dialog->IsModal()) {
            ADD_FAILURE() << "the steps left the dialog open";
            dialog->EndModal(wxID_ABORT);
        }
    });
    const int result = RunSettingsDialog(main.Get(), settings, context);
    ProcessEvents(); // the commands the pages queued reach the main window
    return result;
}

AnalyzerSettings Record(int model)
{
    AnalyzerSettings settings;
    settings.SetModel(model);
    settings.SetSerialNumber("QVX12345");
    settings.Validate();
    return settings;
}

void ShowPage(SettingsDialog& dialog, SettingsPageKind kind)
{
    wxToolbook* book = dialog.Book();
    // The page is matched by its window, not by a fixed index, since the optional Tuning page
    // changes the count.
    for (std::size_t i = 0; i < book->GetPageCount(); ++i)
        if (book->GetPage(i) == dialog.Page(kind))
            book->SetSelection(i);
    SettleWindows();
}

void Choose(wxChoice* choice, int selection)
{
    ASSERT_NE(choice, nullptr);
    choice->SetSelection(selection);
    wxCommandEvent event(wxEVT_CHOICE, choice->GetId());
    event.SetEventObject(choice);
    event.SetInt(selection);
    event.SetString(choice->GetString(static_cast<unsigned>(selection)));
    choice->GetEventHandler()->ProcessEvent(event);
}

void Tick(wxCheckBox* check, bool on)
{
    ASSERT_NE(check, nullptr);
    // A synthetic event would reach the handler of a disabled box too, so a click that no user
    // could make has to fail here. The ASSERT leaves this helper only; the caller's steps go on.
    ASSERT_TRUE(check->IsEnabled()) << check->GetLabel() << " cannot be clicked";
    check->SetValue(on);
    wxCommandEvent event(wxEVT_CHECKBOX, check->GetId());
    event.SetEventObject(check);
    event.SetInt(on ? 1 : 0);
    check->GetEventHandler()->ProcessEvent(event);
}

void Pick(wxRadioButton* radio)
{
    ASSERT_NE(radio, nullptr);
    radio->SetValue(true);
    wxCommandEvent event(wxEVT_RADIOBUTTON, radio->GetId());
    event.SetEventObject(radio);
    event.SetInt(1);
    radio->GetEventHandler()->ProcessEvent(event);
}

void Press(wxWindow* button)
{
    ASSERT_NE(button, nullptr);
    wxCommandEvent event(wxEVT_BUTTON, button->GetId());
    event.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(event);
}

void PressClose(SettingsDialog& dialog)
{
    Press(dialog.FindWindow(SettingsDialog::IdClose));
}

void PressEscape(SettingsDialog& dialog)
{
    // What the toolkit sends the dialog first for a key pressed anywhere in it.
    wxKeyEvent key(wxEVT_CHAR_HOOK);
    key.m_keyCode = WXK_ESCAPE;
    key.SetEventObject(&dialog);
    dialog.GetEventHandler()->ProcessEvent(key);
}

void PressCloseBox(SettingsDialog& dialog)
{
    dialog.Close();
}

void Screenshot(const std::string& name)
{
    SettleWindows();
    EXPECT_FALSE(CaptureScreen(name).empty()) << name;
}

void FailOnAssertions()
{
    wxSetAssertHandler(
        [](const wxString& file, int line, const wxString& func, const wxString& cond, const wxString& msg) {
            ADD_FAILURE() << "wx assertion " << cond << " in " << func << " (" << file << ":" << line << "): " << msg;
        });
}

} // namespace qvx::app::settings::testing
