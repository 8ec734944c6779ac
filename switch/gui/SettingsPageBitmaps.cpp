#include "switch/gui/SettingsPageBitmaps.h"

#include "viewer/frame/gui/SettingsPage.h"

namespace qvx::app::sw {

wxBitmap SwitchSettingsPageBitmap(int index)
{
    // The signal view's page pictures are not in a library of their own yet; until
    // they are, the framework's page icons (layout, font, colours) stand in.
    if (index < 0 || index > 2)
        return wxBitmap();
    return qvx::app::SettingsPageBitmap(index);
}

} // namespace qvx::app::sw
