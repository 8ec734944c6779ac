// Texts the toolkit itself shows in our windows and translates through every
// catalogue it has loaded, ours among them: the status-line help of a menu
// entry whose id is a stock id (the views' ids from 5000 on are). Marked here
// so that the catalogue check asks for their German entries.
#include <wx/intl.h>

namespace {

[[maybe_unused]] constexpr const char* kToolkitMenuHelp[] = {
    wxTRANSLATE("Show about dialog"),
    wxTRANSLATE("Copy selection"),
    wxTRANSLATE("Cut selection"),
    wxTRANSLATE("Delete selection"),
    wxTRANSLATE("Find in document"),
    wxTRANSLATE("Find and replace in document"),
    wxTRANSLATE("Paste selection"),
    wxTRANSLATE("Quit this program"),
    wxTRANSLATE("Redo last action"),
    wxTRANSLATE("Undo last action"),
    wxTRANSLATE("Create new document"),
    wxTRANSLATE("Open an existing document"),
    wxTRANSLATE("Close current document"),
    wxTRANSLATE("Save current document"),
};

} // namespace
