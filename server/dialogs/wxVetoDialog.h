#pragma once

#include <wx/dialog.h>

namespace qvx::server {

// The unsaved-data question: "Save" (wxID_YES, the default), "Don't Save"
// (wxID_NO) and "Cancel" (wxID_CANCEL, also the close box and Escape).
class wxVetoDialog : public wxDialog {
public:
    wxVetoDialog(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& position = wxDefaultPosition,
                 const wxSize& size = wxDefaultSize, long style = wxDEFAULT_DIALOG_STYLE,
                 const wxString& name = "vetoDialog");

private:
    void OnButton(wxCommandEvent& event);
};

// Asks before the record is replaced: wxID_YES, wxID_NO or wxID_CANCEL.
int AskSaveUnsavedData(wxWindow* frame);

// The dialog's picture: a warning sign, 55 x 64 with an alpha channel.
wxBitmap CreateVetoBitmap();

} // namespace qvx::server
