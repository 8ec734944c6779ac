#pragma once
// What every settings dialog of the viewers shares: a tool book of pages over
// the program's settings record, "&Help" and "&Close" under it. The pages store
// each change as it is made and announce it (wxEVT_SETTINGS_MODIFIED), so the
// dialog lets command events pass on to the frame while it is open. "&Close"
// stores every page and remembers the page shown for the next dialog of the
// same class; the close box only ends the dialog. "&Help" and F1 ask the parent
// for the help topic of the page shown (menu command QvxFrame::kHelpCommand).
// A page picked on the page bar takes the keyboard focus (or Close does), so
// Escape keeps working.
//
//   MyDialog::MyDialog(wxWindow* parent, wxWindowID id, MySettings* s)
//       : SettingsBookDialog(parent, id, Remembered(), kHelpId)
//   {
//       Book()->AssignImageList(images);
//       AddPage(new LayoutPage(Book(), s), _("Layout"), 0, "\"My View - Layout\"");
//       FinishLayout();
//   }

#include "libqvxcommon/gui/SettingsBook.h"

#include <wx/dialog.h>
#include <wx/toolbook.h>

#include <vector>

namespace qvx::app {

class SettingsBookDialog : public wxDialog {
public:
    // The id of "&Help" in the viewers' dialogs.
    static constexpr int kHelpId = 5009;

    bool TransferDataToWindow() override;
    bool TransferDataFromWindow() override;

    wxToolbook* Book() const { return book_; }
    // The help topic of the page shown; empty without one.
    wxString ShownTopic() const;

protected:
    // `remembered` outlives the dialog (a static of the derived class).
    SettingsBookDialog(wxWindow* parent, wxWindowID id, settings::RememberedPage& remembered, int helpId = kHelpId);

    void AddPage(wxWindow* page, const wxString& title, int image, const wxString& topic);
    // After the pages: the book over the row of buttons, each with `border`
    // pixels around it, the dialog fitted (wide enough for every page's tool).
    void FinishLayout(int bookBorder = 0, int rowBorder = 8);

private:
    void OnHelp(wxCommandEvent& event);

    settings::RememberedPage& remembered_;
    const int helpId_;
    wxToolbook* book_;
    std::vector<wxString> topics_;
};

} // namespace qvx::app
