/*
 * Moves the editor's settings into an argument map and back, one key for each value. Writing and
 * reading share the same key spellings, so a key changed in one function must change in the other.
 * Values absent from the map leave their fields alone.
 */
#include "editor/gui/EditorSettings.h"

#include "libqvxcommon/core/ArgumentText.h"
#include "libqvxcommon/core/TextEncoding.h"

namespace qvx::editor {

void SettingsToArguments(const EditorSettings& settings, qvx::app::ArgumentMap& map)
{
    map.SetNumber("--show-line-numbers=", settings.showLineNumbers ? 1 : 0);
    map.SetNumber("--show-current-line=", settings.highlightCurrentLine ? 1 : 0);
    map.SetNumber("--tab-width=", settings.tabWidth);
    map.SetNumber("--theme=", settings.theme);
    const std::string description = qvx::common::ToUtf8(settings.GetFont().GetNativeFontInfoDesc());
    // ArgumentsToSettings undoes these two steps in reverse: it decodes the value, then reads the
    // result as UTF-8.
    map.Set("--font=", wxString::FromUTF8(qvx::common::EncodeArgumentValue(description)));
    map.SetNumber("--system-font=", settings.GetUseSystemFont() ? 1 : 0);
}

void ArgumentsToSettings(const qvx::app::ArgumentMap& map, EditorSettings& settings)
{
    // The current value serves as the fallback, and the test is for above zero: 2 switches the
    // option on, -1 off.
    settings.highlightCurrentLine = map.GetNumber("--show-current-line=", settings.highlightCurrentLine ? 1 : 0) > 0;
    settings.showLineNumbers = map.GetNumber("--show-line-numbers=", settings.showLineNumbers ? 1 : 0) > 0;
    settings.tabWidth = map.GetNumber("--tab-width=", settings.tabWidth);
    settings.theme = map.GetNumber("--theme=", settings.theme);
    settings.SetUseSystemFont(map.GetNumber("--system-font=", settings.GetUseSystemFont() ? 1 : 0) > 0);
    const wxString encoded = map.Get("--font=");
    if (!encoded.empty()) {
        wxFont font;
        const wxString description = wxString::FromUTF8(qvx::common::DecodeArgumentValue(qvx::common::ToUtf8(encoded)));
        // The font is built aside first, so a rejected description never reaches the settings.
        if (font.SetNativeFontInfo(description) && font.IsOk())
            settings.SetFont(font);
    }
}

} // namespace qvx::editor
