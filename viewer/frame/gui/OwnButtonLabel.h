#pragma once

class wxButton;

namespace qvx::app {

// A button with a stock id (wxID_HELP, wxID_OK, ...) whose label is the stock
// one is drawn by GTK as its own stock button, in GTK's words and the
// process's language rather than the program's; this shows the button's own
// label (with its mnemonic) instead. Other buttons and toolkits are left alone.
void ShowOwnLabel(wxButton* button);

} // namespace qvx::app
