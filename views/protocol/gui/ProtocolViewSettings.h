#pragma once
// The protocol view's settings: what the settings dialog shows and changes, what the
// frame stores in its arguments and applies to the telegram window.

#include "viewer/frame/gui/FontPage.h"

#include <wx/colour.h>

namespace qvx::protocol {

struct ProtocolViewSettings {
    qvx::app::FontSettings fonts; // the user font, the system font and which one is used
    bool boldCaptions = true; // a new view draws box captions in bold
    int prefix = 0; // TelegramPrefix bits
    wxColour background = *wxWHITE;
    bool legacy = true; // handed to the renderer with every telegram
};

} // namespace qvx::protocol
