#include "server/settings/pages/DialogState.h"

#include "server/settings/SettingsPageRules.h"

#include <wx/utils.h>

namespace qvx::app::settings {

namespace {

// The toolkit's counter never hands an identifier out twice, unlike the
// reference-counted automatic ones, which return to the pool when their
// window goes and would then be shared by the next dialog and a stranger.
SettingsDialogState FreshState()
{
    SettingsDialogState state;
    // The rate menu needs a run without a gap (the counter skips the standard range).
    const int count = static_cast<int>(StandardBitRates().size());
    int last = 0;
    do {
        state.standardRateBase = last = wxNewId();
        for (int i = 1; i < count; ++i)
            last = wxNewId();
    } while (last != state.standardRateBase + count - 1);
    state.uartNotebookId = wxNewId();
    state.manchesterNotebookId = wxNewId();
    state.ssiPictureId = wxNewId();
    for (int& id : state.auxiliaryChoiceIds)
        id = wxNewId();
    return state;
}

} // namespace

SettingsDialogState& DialogState()
{
    static SettingsDialogState state = FreshState();
    return state;
}

void ResetSettingsDialogState()
{
    DialogState() = FreshState();
}

} // namespace qvx::app::settings
