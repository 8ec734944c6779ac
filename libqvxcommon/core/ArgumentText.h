#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qvx::common {

// A view's stored state is one argument text (" -g900x600+0+120 -s1"); it
// becomes an argument vector by splitting at blanks. A value that may hold
// blanks (a font description, a file name) is stored with each blank written
// as "%20" and each "%" as "%25", so that it stays one argument and reads back
// unchanged. The server's launcher, the views' "Open as new window" and their
// option readers all use these three functions.

// Splits at blanks; runs of blanks give no empty arguments. Nothing is decoded:
// a view decodes the values it stored encoded.
std::vector<std::string> SplitArgumentText(std::string_view text);

// " " -> "%20", "%" -> "%25".
std::string EncodeArgumentValue(std::string_view value);

// "%20" -> " ", "%25" -> "%"; any other "%" stays as it is, so texts written
// before the "%25" form read back as they were written.
std::string DecodeArgumentValue(std::string_view value);

} // namespace qvx::common
