#pragma once

class wxButton;
class wxWindow;

namespace qvx::app {

// A button with a stock id (wxID_HELP, wxID_OK, ...) whose label is the stock
// one is drawn by GTK as its own stock button, in GTK's words and the
// process's language rather than the program's; this shows the button's own
// label (with its mnemonic) instead. Other buttons and toolkits are left alone.
void ShowOwnLabel(wxButton* button);
// Every button among the window's children, also those a standard button row
// made without a label: they get our word for their id ("Yes", "No",
// "Cancel", "OK").
void ShowOwnLabels(wxWindow* window);

} // namespace qvx::app
