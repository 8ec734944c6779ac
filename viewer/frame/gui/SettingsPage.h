#pragma once

#include <wx/bitmap.h>
#include <wx/event.h>

namespace qvx::app {

// Settings pages write each change into the view's settings at once and post
// this command event up the window chain (its client data points to the
// settings record), so the view applies the change while the dialog is open.
wxDECLARE_EVENT(wxEVT_SETTINGS_MODIFIED, wxCommandEvent);

// The icon of settings page kind 0 to 3 (layout, font, colours, general), for
// the settings dialogs' image lists; the null bitmap for any other kind.
wxBitmap SettingsPageBitmap(int kind);

} // namespace qvx::app
