#pragma once
// Answers modal dialogs during a test instead of showing them. While an
// answerer exists, every ShowModal() (message boxes, file dialogs, our own
// dialogs) is handed to the next queued answer; the dialog is never shown and
// ShowModal returns the answer's result. GTK's native file chooser can be
// answered but not filled in without being shown: windows that ask for a file
// name should take it through a function that a test can replace. A dialog that arrives with no answer
// queued fails the test and returns wxID_CANCEL, so a test never hangs.
//
//   ModalDialogAnswerer answers;
//   answers.Answer(wxID_YES);                                  // the next dialog says Yes
//   answers.Answer([](wxDialog* d) {                           // or fill it in first
//       wxStaticCast(d, MyNameDialog)->SetName("RxD"); return wxID_OK; });
//   frame->DoSomethingThatAsks();
//   EXPECT_EQ(answers.Seen().size(), 2u);

#include <wx/dialog.h>
#include <wx/modalhook.h>

#include <deque>
#include <functional>
#include <vector>

namespace qvx::guitest {

struct SeenDialog {
    wxString className; // e.g. "wxMessageDialog", "wxFileDialog"
    wxString title;
    wxString message; // the message of message boxes, else empty
    int result;
};

class ModalDialogAnswerer : public wxModalDialogHook {
public:
    using Handler = std::function<int(wxDialog*)>;

    ModalDialogAnswerer();
    ~ModalDialogAnswerer() override;

    void Answer(int result); // e.g. wxID_OK, wxID_YES, wxID_CANCEL
    void Answer(Handler handler); // inspect or fill the dialog, return its result
    std::size_t Pending() const { return answers_.size(); }
    const std::vector<SeenDialog>& Seen() const { return seen_; }

protected:
    int Enter(wxDialog* dialog) override;
    void Exit(wxDialog* dialog) override;

private:
    std::deque<Handler> answers_;
    std::vector<SeenDialog> seen_;
};

} // namespace qvx::guitest
