#pragma once

#include <string>
#include <string_view>

namespace qvx::app::eventview {

// The rule text as it travels in the view's argument string ("--findRule="):
// ASCII letters and digits stand for themselves, every other byte (blank,
// line break, quote, "@", bytes of 128 and above) is "@" and two upper-case
// hex digits. The form holds no blank, so it survives the argument text.
std::string EncodeHexText(std::string_view text);
// The reverse. Lower-case digits are read too; decoding stops at a byte that
// is no hex digit after "@" (what came before is the result), and an escape
// cut short at the end is dropped.
std::string DecodeHexText(std::string_view text);

} // namespace qvx::app::eventview
