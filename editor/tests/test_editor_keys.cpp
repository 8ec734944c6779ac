// Which keys are menu shortcuts and which would type a control character.
#include "editor/core/EditorKeys.h"

#include <gtest/gtest.h>

#include <wx/defs.h>

using qvx::editor::IsControlCharacterKey;
using qvx::editor::ShortcutMatches;

TEST(EditorKeys, AShortcutNeedsItsKeyAndExactlyItsModifiers)
{
    struct Case {
        int shortcutKey;
        int shortcutModifiers;
        int keyCode;
        int modifiers;
        bool matches;
    };
    const int ctrlAlt = wxMOD_CONTROL | wxMOD_ALT;
    const Case cases[] = {
        {'C', ctrlAlt, 'C', ctrlAlt, true},
        {'C', ctrlAlt, 'c', ctrlAlt, true},
        {'C', ctrlAlt, 'C', wxMOD_CONTROL, false}, // Copy, not the colour
        {'C', wxMOD_CONTROL, 'C', ctrlAlt, false},
        {'T', wxMOD_ALT, 'T', wxMOD_ALT, true},
        {'T', wxMOD_ALT, 'T', wxMOD_NONE, false}, // a plain t is typed
        {'S', wxMOD_CONTROL | wxMOD_SHIFT, 'S', wxMOD_CONTROL, false},
        {'S', wxMOD_CONTROL | wxMOD_SHIFT, 'S', wxMOD_CONTROL | wxMOD_SHIFT, true},
        {WXK_F5, wxMOD_NONE, WXK_F5, wxMOD_NONE, true},
        {WXK_F5, wxMOD_NONE, WXK_F5, wxMOD_SHIFT, false},
        {WXK_F5, wxMOD_SHIFT, WXK_F5, wxMOD_SHIFT | wxMOD_META, true}, // Meta does not count
        {'N', wxMOD_CONTROL, 'M', wxMOD_CONTROL, false},
        {0, wxMOD_NONE, 0, wxMOD_NONE, false}, // an entry without a key
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShortcutMatches(c.shortcutKey, c.shortcutModifiers, c.keyCode, c.modifiers), c.matches)
            << c.shortcutKey << "/" << c.shortcutModifiers << " against " << c.keyCode << "/" << c.modifiers;
}

TEST(EditorKeys, ControlCharactersNeverBecomeText)
{
    struct Case {
        long unicode;
        int keyCode;
        bool control;
    };
    const Case cases[] = {
        {3, 3, true}, // Ctrl+Alt+C: ETX
        {'c', 3, true}, // the toolkit's Unicode key is small: the key code decides
        {0, 20, true}, // Ctrl+T, DC4
        {27, 27, true}, // Escape
        {127, 127, true}, // DEL
        {0x85, 0x85, true}, // NEL, a C1 control
        {'\t', '\t', false},  {'\r', '\r', false}, {'\n', '\n', false},
        {'a', 'a', false},    {' ', ' ', false},   {0xE9, 0xE9, false}, // é
        {0x416, 0, false}, // Cyrillic Zhe
        {0, WXK_LEFT, false}, // a cursor key: no character at all
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsControlCharacterKey(c.unicode, c.keyCode), c.control) << c.unicode << "/" << c.keyCode;
}
