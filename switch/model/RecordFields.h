#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qvx::app::sw {

// Splits at every separator: two separators in a row give an empty field, one
// separator at the end gives no field, an empty text gives none. The rule of circuit
// records, netlist lines and text-part lines.
std::vector<std::string_view> SplitFields(std::string_view text, char separator);

// One record line of a circuit text, split at commas.
struct RecordLine {
    std::string_view raw;
    std::vector<std::string_view> fields;

    explicit RecordLine(std::string_view line) : raw(line), fields(SplitFields(line, ',')) {}

    std::size_t Count() const { return fields.size(); }
    // Field i, or an empty text when the record is shorter.
    std::string_view Field(std::size_t i) const { return i < fields.size() ? fields[i] : std::string_view(); }
    // Everything after the n-th comma (n from 1), commas included; none with fewer commas.
    std::optional<std::string_view> AfterComma(std::size_t n) const;
};

// Positions and sizes in a circuit file stay within this many pixels of the origin.
inline constexpr std::int64_t kCoordinateLimit = 1000000;

// A number field read by its leading digits (no digits read as 0), inside [low, high];
// none when the value lies outside.
std::optional<std::int32_t> ReadBoundedNumber(std::string_view field, std::int64_t low, std::int64_t high);

// The free text of a text part in its record field: "%" as "%25", "," as "%2C",
// line feed and carriage return as "%0A" and "%0D"; everything else as it is, the
// "\" line separator included.
std::string EscapeRecordText(std::string_view text);
// The inverse; any other "%" stays as it is, so texts written without escapes read back.
std::string UnescapeRecordText(std::string_view field);

} // namespace qvx::app::sw
