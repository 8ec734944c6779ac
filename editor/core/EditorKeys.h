#pragma once
// What the editor window decides about keys without a window: which typed key is a
// menu shortcut, and which character events would put a control character into
// the text.

namespace qvx::editor {

// Modifier bits as the toolkit reports them for keys and shortcuts alike:
// Alt 1, Ctrl 2, Shift 4; other bits (Meta, raw Ctrl) do not count.
inline constexpr int kShortcutModifierMask = 1 | 2 | 4;

// A pressed key is the shortcut when the key codes are equal (a letter in
// either case) and Ctrl, Alt and Shift are the same.
bool ShortcutMatches(int shortcutKey, int shortcutModifiers, int keyCode, int modifiers);

// The character a text control takes from a character event is its Unicode
// key above 127, else its key code. True when that character is a control
// character (below the blank but tab, line feed and carriage return; DEL;
// 0x80 to 0x9F): such a key never becomes text.
bool IsControlCharacterKey(long unicodeKey, int keyCode);

} // namespace qvx::editor
