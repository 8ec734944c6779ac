#pragma once

#include <map>
#include <string>
#include <string_view>

namespace qvx::common {

// "key<sep>value" lines in byte-wise key order, with a text accumulator that
// ToText() appends the entries to (so a caller can put a first line before them).
class KeyValueText {
public:
    KeyValueText(std::string lineSeparator = "\n", char keySeparator = ':');

    std::string& operator[](const std::string& key) { return values_[key]; }
    bool Has(const std::string& key) const { return values_.count(key) != 0; }
    // The value, or an empty text for an absent key (nothing inserted).
    std::string Get(const std::string& key) const;
    const std::map<std::string, std::string>& Entries() const { return values_; }

    // Clears the map and reads the text's lines; a line separator "\n" also ends
    // CRLF lines (the "\r" never reaches a value). Empty lines are skipped, the key is
    // the part before the first key separator, a later line replaces an earlier one.
    bool Parse(std::string_view text);

    void Append(std::string_view text) { text_ += text; }
    // The accumulator after appending every entry as key<sep>value<line separator>.
    std::string ToText() const;

private:
    std::string lineSeparator_;
    char keySeparator_;
    std::map<std::string, std::string> values_;
    std::string text_;
};

} // namespace qvx::common
