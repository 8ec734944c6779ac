/*
 * Turns delimited text into a sorted map of keys and values, and writes the map back as text.
 * Parse replaces the map but leaves the appended text alone, so ToText still puts that text first.
 * Separators inside keys or values are not escaped.
 */
#include "libqvxcommon/core/KeyValueText.h"

#include <utility>

namespace qvx::common {

KeyValueText::KeyValueText(std::string lineSeparator, char keySeparator)
    : lineSeparator_(std::move(lineSeparator)), keySeparator_(keySeparator)
{
    // Parse steps past each line by the separator's length, so an empty separator would hold it at
    // the same position forever.
    if (lineSeparator_.empty())
        lineSeparator_.push_back('\n');
}

std::string KeyValueText::Get(const std::string& key) const
{
    const auto it = values_.find(key);
    return it == values_.end() ? std::string() : it->second;
}

bool KeyValueText::Parse(std::string_view text)
{
    values_.clear();
    const bool stripCr = lineSeparator_ == "\n";
    std::size_t pos = 0;
    while (pos <= text.size()) {
        std::size_t end = text.find(lineSeparator_, pos);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        while (stripCr && !line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (!line.empty()) {
            // With ':' the line "a:1:2" gives key "a" and value "1:2"; a line without the
            // separator becomes a key with an empty value.
            const std::size_t sep = line.find(keySeparator_);
            if (sep == std::string_view::npos)
                values_[std::string(line)] = std::string();
            else
                values_[std::string(line.substr(0, sep))] = std::string(line.substr(sep + 1));
        }
        if (end == text.size())
            break;
        pos = end + lineSeparator_.size();
    }
    return true;
}

std::string KeyValueText::ToText() const
{
    std::size_t size = text_.size();
    for (const auto& [key, value] : values_)
        size += key.size() + 1 + value.size() + lineSeparator_.size();
    std::string out;
    out.reserve(size);
    out.append(text_);
    const char separator[1] = {keySeparator_};
    for (const auto& [key, value] : values_) {
        out.append(key);
        out.append(separator, 1);
        out.append(value);
        out.append(lineSeparator_);
    }
    return out;
}

} // namespace qvx::common
