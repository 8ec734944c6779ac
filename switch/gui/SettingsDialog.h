#pragma once

#include "viewer/frame/gui/SettingsBookDialog.h"

#include <wx/panel.h>

#include <cstdint>

class wxRadioButton;

namespace qvx::app::sw {

// The page of the tapping: probe behind the input pin (0) or in front of the
// output pin (1). It shows and stores the frame's value through the pointer.
class TappingPage : public wxPanel {
public:
    static constexpr int kBehindInputId = 10002;
    static constexpr int kBeforeOutputId = 10003;

    TappingPage(wxWindow* book, std::int32_t* tapping);

    bool TransferDataToWindow() override;
    bool TransferDataFromWindow() override;

private:
    std::int32_t* tapping_;
    wxRadioButton* behindInput_;
    wxRadioButton* beforeOutput_;
};

// The switch editor's settings: Close (wxID_OK, also Escape: the dialog has no
// cancel button) stores the pages, the close box stores nothing; Help and F1 ask
// the frame for the page's manual topic.
class SettingsDialog : public SettingsBookDialog {
public:
    SettingsDialog(wxWindow* parent, wxWindowID id, std::int32_t* tapping);

    // The page index the next opening selects; tests reset it.
    static qvx::app::settings::RememberedPage& Remembered();
};

} // namespace qvx::app::sw
