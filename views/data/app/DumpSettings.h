#pragma once

#include "viewer/frame/gui/FontPage.h"
#include "views/data/core/DumpOptions.h"

namespace qvx::app::dataview {

// The dump's display settings: the layout, notation and colour rules
// (DumpOptions, headless) and the fonts (the framework's FontSettings). The
// settings dialog's pages edit it in place; the frame stores it as options.
struct DumpSettings : DumpOptions {
    FontSettings fonts;
};

} // namespace qvx::app::dataview
