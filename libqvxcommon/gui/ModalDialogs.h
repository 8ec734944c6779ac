#pragma once

#include <wx/dialog.h>
#include <wx/modalhook.h>
#include <wx/weakref.h>

#include <vector>

namespace qvx::common {

// Keeps the modal dialogs that are open in this process, innermost last, so a
// view can end them all before it closes: the frame must never be destroyed
// while a dialog's nested event loop still runs over it. The hook registers
// itself when the program starts, before any other, so it is the last one
// asked and sees only the dialogs that are really shown.
class ModalDialogs : public wxModalDialogHook {
public:
    static ModalDialogs& Instance();

    std::size_t OpenCount() const;
    // Ends every open dialog, the innermost first. Their loops return after
    // the current event handler; OpenCount drops as each ShowModal returns.
    void EndAll();

protected:
    int Enter(wxDialog* dialog) override;
    void Exit(wxDialog* dialog) override;

private:
    ModalDialogs();
    std::vector<wxWeakRef<wxDialog>> open_;
};

} // namespace qvx::common
