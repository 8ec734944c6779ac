/*
 * Builds the status text and remembers the one last handed out. Show stores it unconditionally and
 * switches the field on; until then Follow stays silent, and afterwards it reports only a text
 * that differs.
 */
#include "views/protocol/view/TelegramStatus.h"

#include "views/protocol/view/TelegramSelection.h"

#include <wx/intl.h>

#include <algorithm>

namespace qvx::protocol {

wxString TelegramStatus::Text(int current, int anchor, int end, std::size_t count)
{
    if (count == 0)
        return wxString();
    const long long row = std::clamp<long long>(current, 0, static_cast<long long>(count) - 1);
    wxString text = _("Telegram: ") + wxString::Format("%lld", row + 1);
    const std::optional<SelectedRows> selected = ClampSelection(anchor, end, count);
    // Rows are shown 1-based: current 4, anchor 2 and end 6 in a list of 5 give "Telegram: 5,
    // selected 3...5" before translation.
    if (selected && selected->last > selected->first)
        text += _(", selected ") + wxString::Format("%zu...%zu", selected->first + 1, selected->last + 1);
    return text;
}

wxString TelegramStatus::Show(int current, int anchor, int end, std::size_t count)
{
    shown_ = true;
    text_ = Text(current, anchor, end, count);
    return text_;
}

std::optional<wxString> TelegramStatus::Follow(int current, int anchor, int end, std::size_t count)
{
    if (!shown_)
        return std::nullopt;
    wxString text = Text(current, anchor, end, count);
    if (text == text_)
        return std::nullopt;
    text_ = text;
    return text_;
}

} // namespace qvx::protocol
