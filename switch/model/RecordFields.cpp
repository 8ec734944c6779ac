/*
 * Splits record and netlist text into fields, reads bounded numbers and escapes free text. The
 * fields handed out are views, so the text they came from must outlive them. Escaping replaces
 * commas and line ends, so a free text fits into one field of one line.
 */
#include "switch/model/RecordFields.h"

#include "libqvxcommon/core/NumberText.h"

namespace qvx::app::sw {

// An empty field between separators is kept, but one at the end is dropped: "a,,b" gives three
// fields, "a," gives one and an empty text none.
std::vector<std::string_view> SplitFields(std::string_view text, char separator)
{
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find(separator, start);
        if (end == std::string_view::npos) {
            fields.push_back(text.substr(start));
            break;
        }
        fields.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return fields;
}

// Later commas stay in the result: "a,b,c,d" with 2 gives "c,d", and 0 gives the whole line.
std::optional<std::string_view> RecordLine::AfterComma(std::size_t n) const
{
    std::size_t position = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t comma = raw.find(',', position);
        if (comma == std::string_view::npos)
            return std::nullopt;
        position = comma + 1;
    }
    return raw.substr(position);
}

std::optional<std::int32_t> ReadBoundedNumber(std::string_view field, std::int64_t low, std::int64_t high)
{
    const std::int64_t value = qvx::common::ParseLeadingInt64(field);
    if (value < low || value > high)
        return std::nullopt;
    // The range check comes before the narrowing, so the cast keeps the value as long as both
    // bounds fit 32 bits.
    return static_cast<std::int32_t>(value);
}

std::string EscapeRecordText(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            // Escaping the percent sign keeps a literal "%2C" apart from an escaped comma: it is
            // stored as "%252C".
            case '%': out += "%25"; break;
            case ',': out += "%2C"; break;
            case '\n': out += "%0A"; break;
            case '\r': out += "%0D"; break;
            default: out += c; break;
        }
    }
    return out;
}

std::string UnescapeRecordText(std::string_view field)
{
    std::string out;
    out.reserve(field.size());
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '%' && i + 2 < field.size()) {
            const std::string_view code = field.substr(i + 1, 2);
            char decoded = 0;
            if (code == "25")
                decoded = '%';
            else if (code == "2C" || code == "2c")
                decoded = ',';
            else if (code == "0A" || code == "0a")
                decoded = '\n';
            else if (code == "0D" || code == "0d")
                decoded = '\r';
            // Zero means the code is not one of the four; the "%" is then copied as it stands, so
            // "%41" stays "%41".
            if (decoded) {
                out += decoded;
                i += 2;
                continue;
            }
        }
        out += field[i];
    }
    return out;
}

} // namespace qvx::app::sw
