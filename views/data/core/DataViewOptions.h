#pragma once

#include <wx/cmdline.h>

#include <cstdint>
#include <string>

namespace qvx::app {
class ArgumentMap;
}

namespace qvx::app::dataview {

// The command line of qvx_dump beyond the rows every viewer shares.
void AddDataViewOptions(wxCmdLineParser& parser);

// Stores what the command line says into the view's argument map, so the map
// holds the view's whole state before the frame exists. Every value is checked
// against its range here: -c 1..256 (16 otherwise), -s 0..2 (1), -m 0..2 (0),
// --ascii-dot-filter 0..1 (1) always leave an entry; -a 0..1, -d 0..2,
// --system-font and --name-control-chars 0..1 and an -i of at least 0 are
// stored only when they lie in range; -o, -r, -t and --font as given (texts
// with their blanks encoded, so the argument text splits back the same).
void StoreDataViewOptions(const wxCmdLineParser& parser, ArgumentMap& map);

// The language number passed on to programs the view starts: 0..2 as given,
// kNoLanguage when "-l" was missing or held another number.
inline constexpr std::int32_t kNoLanguage = -1;
std::int32_t DataViewLanguage(long value, bool given);
// The "-l" argument of a new window (" -l1"): none without a language, so
// that the copy follows the system as its original does.
std::string DataViewLanguageArgument(std::int32_t language);

} // namespace qvx::app::dataview
