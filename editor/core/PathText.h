#pragma once
// File names as one word of an argument text (the editor's open pages in its
// state) and as one line (the recovery copies): every byte but letters,
// digits and "-._~/+" is written as "%" and two upper-case hexadecimal digits,
// so a blank is "%20" and no blank, comma, "|" or line break is left.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qvx::editor {

std::string EncodePath(std::string_view path);
// None for a "%" without two hexadecimal digits, or an empty or NUL result.
std::optional<std::string> DecodePath(std::string_view text);

// The encoded paths joined by ",".
std::string EncodePathList(const std::vector<std::string>& paths);
// Each part that decodes, in order; the others are left out.
std::vector<std::string> DecodePathList(std::string_view text);

} // namespace qvx::editor
