#pragma once
// What the settings dialog keeps for the whole process: the page it opens on
// and the identifiers its pages share (taken once from the toolkit's counter,
// so they never meet an identifier another window of the program uses).
// Tests reset it between cases.

#include "libqvxcommon/gui/SettingsBook.h"

#include <array>

namespace qvx::app::settings {

struct SettingsDialogState {
    RememberedPage page;
    int standardRateBase = 0; // the rate menu's items: base .. base + 22
    int uartNotebookId = 0;
    int manchesterNotebookId = 0;
    int ssiPictureId = 0;
    std::array<int, 4> auxiliaryChoiceIds{}; // asynchronous IO1, IO2, synchronous IO1, IO2
};

// The process's state; the identifiers are taken on first use.
SettingsDialogState& DialogState();

// Back to a fresh process: page 0 and newly taken identifiers.
void ResetSettingsDialogState();

} // namespace qvx::app::settings
