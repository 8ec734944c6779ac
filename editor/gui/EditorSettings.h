#pragma once

#include "viewer/frame/core/ArgumentMap.h"
#include "viewer/frame/gui/FontPage.h"

namespace qvx::editor {

// The editor's settings, shared by all pages of the window. They are kept in
// no file: they travel as the editor's start-up arguments, and the window
// reports them to the server as its defaults. The font part is the viewers'
// font record, edited by the shared font page.
class EditorSettings : public qvx::app::FontSettings {
public:
    long theme = 0; // 0 classic, 1 dark (any other number: classic)
    long tabWidth = 5;
    bool highlightCurrentLine = false;
    bool showLineNumbers = true;
};

// "--show-line-numbers=", "--show-current-line=", "--tab-width=", "--theme=",
// "--font=" (the font's description, blanks as "%20"), "--system-font=".
void SettingsToArguments(const EditorSettings& settings, qvx::app::ArgumentMap& map);
// A value that is not a whole decimal number, or a font the toolkit does not
// know, leaves its field as it was.
void ArgumentsToSettings(const qvx::app::ArgumentMap& map, EditorSettings& settings);

} // namespace qvx::editor
