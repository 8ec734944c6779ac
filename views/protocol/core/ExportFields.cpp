/*
 * Collects the names of exportable fields from two sources: the prefix bits and a plain text
 * search through the template. The template is not run, so a caption computed by its code does not
 * appear. CaptionAt judges each place the search finds and says where a literal ends, so that the
 * search can go on behind it.
 */
#include "views/protocol/core/ExportFields.h"

#include "views/protocol/core/TelegramExport.h"

#include <algorithm>

namespace qvx::protocol {

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

// The caption text of an assignment that starts at `at` ("caption"), and where the
// assignment ends; nothing when the text there is no literal assignment.
std::optional<std::string_view> CaptionAt(std::string_view text, std::size_t at, std::size_t& end)
{
    // Skips the 7 letters of "caption".
    std::size_t i = at + 7;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    if (i >= text.size() || text[i] != '=')
        return std::nullopt;
    ++i;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    if (i >= text.size() || text[i] != '"')
        return std::nullopt;
    const std::size_t start = ++i;
    while (i < text.size() && text[i] != '"' && text[i] != '\n' && text[i] != '\r')
        ++i;
    // An empty text, or one that a line end or the template's end cuts off, gives no caption.
    if (i >= text.size() || text[i] != '"' || i == start)
        return std::nullopt;
    end = i + 1;
    return text.substr(start, i - start);
}

} // namespace

std::vector<std::string> BuildExportFieldList(std::string_view text, int prefixBits)
{
    std::vector<std::string> fields;
    // The order of this table, not the value of the bits, sets the order of the prefix fields.
    const std::pair<int, const char*> prefixes[] = {{kPrefixNumber, "Number"},
                                                    {kPrefixTime, "Time(s)"},
                                                    {kPrefixLength, "Length(s)"},
                                                    {kPrefixDistance, "Distance(s)"},
                                                    {kPrefixDateTime, "Date/Time"}};
    for (const auto& [bit, name] : prefixes)
        if (prefixBits & bit)
            fields.emplace_back(name);
    std::vector<std::string> captions;
    std::size_t from = 0;
    while ((from = text.find("caption", from)) != std::string_view::npos) {
        std::size_t end = 0;
        const std::optional<std::string_view> caption = CaptionAt(text, from, end);
        if (!caption) {
            // One step is enough to get past this match; find then looks for the next one.
            ++from;
            continue;
        }
        // The linear search keeps the order of first appearance, which a sorted set would lose.
        if (std::find(captions.begin(), captions.end(), *caption) == captions.end())
            captions.emplace_back(*caption);
        // Resuming behind the closing quote keeps the word "caption" inside a caption's own text
        // from being examined.
        from = end;
    }
    fields.insert(fields.end(), captions.begin(), captions.end());
    return fields;
}

} // namespace qvx::protocol
