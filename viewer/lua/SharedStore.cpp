/*
 * Keeps named, typed values under one lock with a bound on their total size, and converts them to
 * and from lines of text. The typed setters build a SharedValue and go through Set, which alone
 * adds entries and checks the bound; ReadText loads through it as well. Writing escapes control
 * characters, so each entry stays on one line, and gives each kind a distinct spelling, from which
 * ReadSharedValue recovers the kind. The two directions must therefore be changed together.
 */
#include "viewer/lua/SharedStore.h"

#include <charconv>
#include <cmath>
#include <istream>
#include <ostream>

namespace qvx::app {

namespace {

// Always three digits, so the reader knows where the escape ends: '%' (37) becomes "%037". The
// parameter is unsigned so that bytes above 127 do not turn negative.
void AppendEscaped(std::string& out, unsigned char c)
{
    out += '%';
    out += static_cast<char>('0' + c / 100);
    out += static_cast<char>('0' + c / 10 % 10);
    out += static_cast<char>('0' + c % 10);
}

// Keys also escape '=', which ends the key on reading.
std::string EscapeKey(std::string_view key)
{
    std::string out;
    out.reserve(key.size());
    for (unsigned char c : key) {
        // With '=' escaped, the first '=' on a line is the separator: the key "a=b" is written as
        // "a%061b".
        if (c < 32 || c > 126 || c == '%' || c == '=') {
            AppendEscaped(out, c);
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Keys written before keys were escaped may hold a plain '%': only "%ddd" with a
// byte value is decoded.
std::string UnescapeKey(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 3 < text.size() && IsDigit(text[i + 1]) && IsDigit(text[i + 2]) &&
            IsDigit(text[i + 3])) {
            const int value = (text[i + 1] - '0') * 100 + (text[i + 2] - '0') * 10 + (text[i + 3] - '0');
            // "%061" becomes '=', while "%999" is no byte value and stays as it stands.
            if (value <= 255) {
                out += static_cast<char>(value);
                i += 3;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

// The whole text (blanks around it allowed) as a number; integral tells whether it is
// written as an integer (no point, exponent, inf or nan).
bool ParseNumber(std::string_view text, double& value, bool& integral)
{
    std::size_t begin = 0;
    while (begin < text.size() && IsBlank(text[begin])) {
        ++begin;
    }
    std::size_t end = text.size();
    while (end > begin && IsBlank(text[end - 1])) {
        --end;
    }
    if (begin == end) {
        return false;
    }
    const char* first = text.data() + begin;
    const char* last = text.data() + end;
    if (*first == '+') {
        ++first; // the stream form accepted a sign
        // from_chars takes a minus sign itself, so without this check "+-5" would pass as -5.
        if (first == last || *first == '-') {
            return false;
        }
    }
    const auto [ptr, ec] = std::from_chars(first, last, value, std::chars_format::general);
    // The number must reach the end of the text: "12abc" stops at 'a' and is refused.
    if (ptr != last || (ec != std::errc() && ec != std::errc::result_out_of_range)) {
        return false;
    }
    if (ec == std::errc::result_out_of_range) {
        return false; // beyond the double range: keep it as it was written, as text
    }
    // Goes by the spelling, not the value: "3" is integral, "3.0" and "3e0" are not. The letters n
    // and i catch nan and inf.
    integral = std::string_view(first, static_cast<std::size_t>(last - first)).find_first_of(".eEnNiI") ==
        std::string_view::npos;
    return true;
}

} // namespace

std::string EscapeSharedText(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        // A double quote needs no escape, because the reader removes the outer quotes by position.
        if (c < 32 || c > 126 || c == '%') {
            AppendEscaped(out, c);
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

std::string UnescapeSharedText(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        if (text.size() - i - 1 < 3) {
            continue; // a '%' without three characters behind it is dropped
        }
        unsigned value = 0;
        for (std::size_t k = 1; k <= 3; ++k) {
            // The characters are not checked to be digits; unsigned arithmetic keeps odd input
            // well defined, and the mask below cuts the result to a byte. "%065" gives 'A', "%300"
            // gives 300 - 256 = 44, a comma.
            value = value * 10 + static_cast<unsigned>(static_cast<unsigned char>(text[i + k]) - '0');
        }
        out += static_cast<char>(value & 0xFF);
        i += 3;
    }
    return out;
}

std::string WriteSharedValue(const SharedValue& value)
{
    switch (value.kind) {
        case SharedValue::Boolean: return value.boolValue ? "true" : "false";
        case SharedValue::Integer: return std::to_string(value.intValue);
        case SharedValue::Double: {
            char buffer[64];
            const auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof(buffer), value.doubleValue);
            std::string text(buffer, ec == std::errc() ? ptr : buffer);
            // The shortest form of 3.0 is "3", which would read back as an integer. Forms such as
            // "1e+20", "inf" and "nan" already show that they are doubles.
            if (text.find_first_of(".eni") == std::string::npos) {
                text += ".0"; // marks the kind: an integral double reads back as a double
            }
            return text;
        }
        case SharedValue::Text: {
            std::string text = EscapeSharedText(value.textValue);
            // The quotes keep a text apart from the other kinds: the text true is written as
            // "true" with its quotes and does not read back as a boolean.
            text.insert(text.begin(), '"');
            text.push_back('"');
            return text;
        }
        case SharedValue::Empty:
        default: return std::string();
    }
}

SharedValue ReadSharedValue(std::string_view text)
{
    SharedValue value;
    if (text.empty()) {
        return value; // an empty value was written for an empty entry
    }
    if (text == "true" || text == "false") {
        value.kind = SharedValue::Boolean;
        value.boolValue = text == "true";
        return value;
    }
    double number = 0;
    bool integral = false;
    if (ParseNumber(text, number, integral)) {
        // The limits are those of a 32-bit integer, checked before the cast because casting a
        // double outside them is undefined. 3000000000 therefore becomes a double.
        if (integral && number >= -2147483648.0 && number <= 2147483647.0) {
            value.kind = SharedValue::Integer;
            value.intValue = static_cast<std::int32_t>(number);
        } else {
            value.kind = SharedValue::Double;
            value.doubleValue = number;
        }
        return value;
    }
    value.kind = SharedValue::Text;
    // The quotes around the text; a value too short for them gives the empty text.
    value.textValue = text.size() >= 2 ? UnescapeSharedText(text.substr(1, text.size() - 2)) : std::string();
    return value;
}

SharedStore& SharedStore::Instance()
{
    // Built on the first call; the language makes that initialization thread-safe.
    static SharedStore store;
    return store;
}

bool SharedStore::Get(const std::string& key, SharedValue& value) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    const auto it = values_.find(key);
    if (it == values_.end()) {
        return false;
    }
    // Copied out under the lock, so the caller's value does not change when another thread
    // replaces the entry.
    value = it->second;
    return true;
}

// The typed getters do not convert: a missing key and an entry of another kind both give false and
// leave value untouched. GetDouble thus fails on an entry stored by SetInt.
bool SharedStore::GetBool(const std::string& key, bool& value) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    const auto it = values_.find(key);
    if (it == values_.end() || it->second.kind != SharedValue::Boolean) {
        return false;
    }
    value = it->second.boolValue;
    return true;
}

bool SharedStore::GetDouble(const std::string& key, double& value) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    const auto it = values_.find(key);
    if (it == values_.end() || it->second.kind != SharedValue::Double) {
        return false;
    }
    value = it->second.doubleValue;
    return true;
}

bool SharedStore::GetInt(const std::string& key, std::int32_t& value) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    const auto it = values_.find(key);
    if (it == values_.end() || it->second.kind != SharedValue::Integer) {
        return false;
    }
    value = it->second.intValue;
    return true;
}

bool SharedStore::GetString(const std::string& key, std::string& value) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    const auto it = values_.find(key);
    if (it == values_.end() || it->second.kind != SharedValue::Text) {
        return false;
    }
    value = it->second.textValue;
    return true;
}

namespace {

// The size charged for an entry. Set must charge and refund by this same formula, or bytes_ drifts
// from what the map holds.
std::size_t EntryBytes(const std::string& key, const SharedValue& value)
{
    return SharedEntryBytes + key.size() + value.textValue.size();
}

} // namespace

bool SharedStore::Set(const std::string& key, const SharedValue& value)
{
    std::lock_guard<std::mutex> lock(mutex_);
    const auto it = values_.find(key);
    // The size without the entry being replaced, so that a full store still accepts a replacement
    // that is no larger.
    const std::size_t kept = bytes_ - (it == values_.end() ? 0 : EntryBytes(key, it->second));
    const std::size_t added = EntryBytes(key, value);
    // Compared by subtraction so that no sum can overflow; the first test keeps maxBytes_ - added
    // from wrapping. With a bound of 100, a number under a one-letter key costs 65; a second such
    // entry fails because 65 > 35.
    if (added > maxBytes_ || kept > maxBytes_ - added) {
        return false;
    }
    if (it == values_.end()) {
        values_.emplace(key, value);
    } else {
        it->second = value;
    }
    bytes_ = kept + added;
    return true;
}

bool SharedStore::SetBool(const std::string& key, bool value)
{
    SharedValue v;
    v.kind = SharedValue::Boolean;
    v.boolValue = value;
    return Set(key, v);
}

bool SharedStore::SetDouble(const std::string& key, double value)
{
    SharedValue v;
    v.kind = SharedValue::Double;
    v.doubleValue = value;
    return Set(key, v);
}

bool SharedStore::SetInt(const std::string& key, std::int32_t value)
{
    SharedValue v;
    v.kind = SharedValue::Integer;
    v.intValue = value;
    return Set(key, v);
}

bool SharedStore::SetString(const std::string& key, const std::string& value)
{
    SharedValue v;
    v.kind = SharedValue::Text;
    v.textValue = value;
    return Set(key, v);
}

void SharedStore::Clear()
{
    std::lock_guard<std::mutex> lock(mutex_);
    values_.clear();
    bytes_ = 0;
}

std::size_t SharedStore::Size() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return values_.size();
}

void SharedStore::WriteText(std::ostream& out) const
{
    // Held for the whole loop, so the output is one consistent state; other users of the store
    // wait until the stream has taken it all.
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& [key, value] : values_) {
        out << EscapeKey(key) << '=' << WriteSharedValue(value) << '\n';
    }
}

// Adds to what the store holds; call Clear first for an exact reload. The lock is taken by Set for
// each entry and must not be held here, since std::mutex is not recursive. Other threads can thus
// see a partly loaded store.
void SharedStore::ReadText(std::istream& in)
{
    std::string line;
    while (std::getline(in, line)) {
        // getline removes only the '\n'; a '\r' left from a CRLF file would become part of the
        // value.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        const std::size_t equals = line.find('=');
        if (equals == std::string::npos) {
            continue;
        }
        const std::string_view text(line);
        // The views point into line, so key and value are turned into owned strings before the
        // next getline overwrites it.
        Set(UnescapeKey(text.substr(0, equals)), ReadSharedValue(text.substr(equals + 1)));
    }
}

} // namespace qvx::app
