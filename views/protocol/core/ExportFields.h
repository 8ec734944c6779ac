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

// The telegrams an export covers: the window's selection (either end first) clamped to
// the list, 0-based, both ends included; none for an empty list.
struct TelegramRange {
    std::uint32_t first = 0;
    std::uint32_t last = 0;
};
std::optional<TelegramRange> ExportRange(std::int64_t selectionStart, std::int64_t selectionEnd, std::size_t count);

} // namespace qvx::protocol
