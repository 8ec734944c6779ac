/*
 * Both tests work on plain numbers and keep no state.
 */
#include "editor/core/EditorKeys.h"

namespace qvx::editor {

namespace {

int UpperLetter(int code)
{
    return code >= 'a' && code <= 'z' ? code - 'a' + 'A' : code;
}

bool IsControlCharacter(long c)
{
    if (c == '\t' || c == '\n' || c == '\r')
        return false;
    return (c >= 0 && c < 0x20) || (c >= 0x7F && c <= 0x9F);
}

} // namespace

bool ShortcutMatches(int shortcutKey, int shortcutModifiers, int keyCode, int modifiers)
{
    // A shortcut key of 0 never matches, even against a key code of 0.
    return shortcutKey != 0 && UpperLetter(shortcutKey) == UpperLetter(keyCode) &&
        (shortcutModifiers & kShortcutModifierMask) == (modifiers & kShortcutModifierMask);
}

bool IsControlCharacterKey(long unicodeKey, int keyCode)
{
    // For a Unicode key of 0x85 that key decides; for 10 the key code does.
    const long character = unicodeKey > 127 ? unicodeKey : keyCode;
    return IsControlCharacter(character);
}

} // namespace qvx::editor
