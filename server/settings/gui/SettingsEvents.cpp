/*
 * Sends notifications and menu commands to the application's top window, looked up anew for each
 * call, either processed at once or queued for the event loop.
 */
#include "server/settings/gui/SettingsEvents.h"

#include <wx/app.h>
#include <wx/window.h>

namespace qvx::app::settings {

wxDEFINE_EVENT(wxEVT_SETTINGS_NOTIFY, wxCommandEvent);

namespace {

wxWindow* MainWindow()
{
    return wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
}

} // namespace

void NotifyMainWindow(int id)
{
    if (wxWindow* main = MainWindow()) {
        wxCommandEvent event(wxEVT_SETTINGS_NOTIFY, id);
        event.SetEventObject(main);
        // The handlers finish before this returns, so an event on the stack is enough.
        main->GetEventHandler()->ProcessEvent(event);
    }
}

void PostMenuCommandToMainWindow(int command, int value)
{
    if (wxWindow* main = MainWindow()) {
        // wxQueueEvent takes ownership of the event, so it must come from the heap and is not
        // deleted here.
        auto* event = new wxCommandEvent(wxEVT_MENU, command);
        event->SetInt(value);
        event->SetEventObject(main);
        wxQueueEvent(main->GetEventHandler(), event);
    }
}

void PostStartTimeOffsetToMainWindow(long offset)
{
    if (wxWindow* main = MainWindow()) {
        auto* event = new wxCommandEvent(wxEVT_SETTINGS_NOTIFY, SettingsNotifyStartTime);
        event->SetExtraLong(offset);
        event->SetEventObject(main);
        wxQueueEvent(main->GetEventHandler(), event);
    }
}

} // namespace qvx::app::settings
