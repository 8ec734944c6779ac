/*
 * Holds a queue of handlers from which Enter takes one for each modal dialog, first in, first out,
 * and records the dialog's class, texts and result. The hook is registered for exactly the
 * lifetime of the object.
 */
#include "libqvxcommon/testing/ModalDialogAnswerer.h"

#include <gtest/gtest.h>
#include <wx/filedlg.h>
#include <wx/msgdlg.h>

namespace qvx::guitest {

ModalDialogAnswerer::ModalDialogAnswerer()
{
    Register();
}

ModalDialogAnswerer::~ModalDialogAnswerer()
{
    Unregister();
}

void ModalDialogAnswerer::Answer(int result)
{
    // A fixed result is wrapped as a handler, so that both kinds of answer share one queue and
    // keep their order.
    answers_.push_back([result](wxDialog*) { return result; });
}

void ModalDialogAnswerer::Answer(Handler handler)
{
    answers_.push_back(std::move(handler));
}

int ModalDialogAnswerer::Enter(wxDialog* dialog)
{
    SeenDialog seen{dialog->GetClassInfo() ? wxString(dialog->GetClassInfo()->GetClassName()) : wxString(),
                    dialog->GetTitle(), wxString(), wxID_CANCEL};
    if (auto* box = dynamic_cast<wxMessageDialogBase*>(dialog))
        seen.message = box->GetMessage();
    if (auto* files = dynamic_cast<wxFileDialogBase*>(dialog)) {
        // The native file chooser keeps its title to itself; the message is the title.
        seen.message = files->GetMessage();
        if (seen.title.empty())
            seen.title = files->GetMessage();
    }
    if (answers_.empty()) {
        ADD_FAILURE() << "unexpected modal dialog \"" << seen.title.utf8_string()
                      << "\": " << seen.message.utf8_string();
    } else {
        // Taken off the queue before it runs: if the handler itself opens a dialog, that one gets
        // the next answer, and is recorded first.
        Handler handler = std::move(answers_.front());
        answers_.pop_front();
        seen.result = handler(dialog);
    }
    seen_.push_back(seen);
    // wxID_NONE would let the dialog show itself; never allow that.
    return seen.result == wxID_NONE ? wxID_CANCEL : seen.result;
}

void ModalDialogAnswerer::Exit(wxDialog*) {}

} // namespace qvx::guitest
