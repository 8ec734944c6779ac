#pragma once
// What the export dialog offers: the prefix fields the window shows and the captions
// a template assigns literally, and the telegram range an export covers.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qvx::protocol {

// The prefix fields of the bits (Number, Time(s), Length(s), Distance(s), Date/Time),
// then every text of `caption = "..."` in the template, once, in the order of its first
// place (comments and strings count too). The captions are the template's bytes.
std::vector<std::string> BuildExportFieldList(std::string_view templateText, int prefixBits);

} // namespace qvx::protocol
