/*
 * Tracks open modal dialogs through wxWidgets' modal hook: Enter appends, Exit removes, and EndAll
 * cancels from the innermost outwards.
 */
#include "libqvxcommon/gui/ModalDialogs.h"

#include <algorithm>

#ifdef __WXGTK__
#include <gtk/gtk.h>
#endif

namespace qvx::common {

ModalDialogs& ModalDialogs::Instance()
{
    // Never deleted, so the hook stays registered through static destruction.
    static ModalDialogs* instance = [] {
        auto* hooks = new ModalDialogs;
        hooks->Register();
        return hooks;
    }();
    return *instance;
}

ModalDialogs::ModalDialogs() = default;

namespace {

// Forces the instance to be created and registered during static initialisation.
[[maybe_unused]] const bool registeredAtStart = (ModalDialogs::Instance(), true);

} // namespace

std::size_t ModalDialogs::OpenCount() const
{
    return static_cast<std::size_t>(
        std::count_if(open_.begin(), open_.end(), [](const wxWeakRef<wxDialog>& d) { return d.get() != nullptr; }));
}

int ModalDialogs::Enter(wxDialog* dialog)
{
    open_.push_back(dialog);
    return wxID_NONE; // show it as usual
}

void ModalDialogs::Exit(wxDialog* dialog)
{
    // The search runs from the back to find the innermost entry. erase needs a forward iterator:
    // for the last element, next(rbegin).base() is end() - 1.
    const auto it = std::find_if(open_.rbegin(), open_.rend(), [&](const auto& d) { return d.get() == dialog; });
    if (it != open_.rend())
        open_.erase(std::next(it).base());
    // Also drops entries whose dialog was destroyed, since their weak references have become null.
    open_.erase(std::remove_if(open_.begin(), open_.end(), [](const auto& d) { return d.get() == nullptr; }),
                open_.end());
}

void ModalDialogs::EndAll()
{
    for (auto it = open_.rbegin(); it != open_.rend(); ++it) {
        wxDialog* dialog = it->get();
        if (dialog == nullptr)
            continue;
        if (dialog->IsModal()) {
            // This only asks the nested loop to stop; the entry is removed later, in Exit.
            dialog->EndModal(wxID_CANCEL);
            continue;
        }
#ifdef __WXGTK__
        // A native dialog (a message box) runs GTK's own loop, which only
        // its response ends.
        if (GTK_IS_DIALOG(dialog->GetHandle()))
            gtk_dialog_response(GTK_DIALOG(dialog->GetHandle()), GTK_RESPONSE_CANCEL);
#endif
    }
}

} // namespace qvx::common
