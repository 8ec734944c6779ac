#pragma once

#include <wx/dialog.h>

namespace qvx::server {

// Shows the analyzer's barcode number; its one button copies it. Escape and
// the close box end it with wxID_CANCEL, so only the button copies.
class SerialNumberDialog : public wxDialog {
public:
    SerialNumberDialog(wxWindow* parent, wxWindowID id, const wxString& title, const wxString& text);
};

} // namespace qvx::server
