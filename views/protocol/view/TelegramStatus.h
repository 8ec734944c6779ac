#pragma once
// The status bar's telegram field: the current telegram and, when more than one is
// selected, the selection. The user's moves write it; a re-split keeps it in step
// with the list as it is now (rows past a list that shrank are clamped into it, an
// empty list shows no telegram and no selection).

#include <wx/string.h>

#include <cstddef>
#include <optional>

namespace qvx::protocol {

class TelegramStatus {
public:
    // The field for the window's current row and selection (0-based, as the window
    // holds them) in a list of `count` telegrams; empty for an empty list.
    static wxString Text(int current, int anchor, int end, std::size_t count);

    // The user moved in the list: the text to show.
    wxString Show(int current, int anchor, int end, std::size_t count);
    // The list changed under the field: the text to show when it differs from the
    // one shown; nothing while the user has not moved yet.
    std::optional<wxString> Follow(int current, int anchor, int end, std::size_t count);

private:
    bool shown_ = false;
    wxString text_;
};

} // namespace qvx::protocol
