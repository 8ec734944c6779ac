#pragma once
// Named values that the Lua states of one process share (the Lua table shared), and
// the text form in which a host saves and loads a store.

#include <cstdint>
#include <iosfwd>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

namespace qvx::app {

struct SharedValue {
    enum Kind { Empty = 0, Boolean = 1, Double = 2, Text = 3, Integer = 4 };

    Kind kind = Empty;
    bool boolValue = false;
    double doubleValue = 0;
    std::int32_t intValue = 0;
    std::string textValue;
};

// An ordered map from key to value (ordered by the key bytes). Every operation takes
// the store's lock: the protocol view's export thread uses it beside the GUI thread.
class SharedStore {
public:
    SharedStore() = default;
    SharedStore(const SharedStore&) = delete;
    SharedStore& operator=(const SharedStore&) = delete;

    // The process-wide store behind the Lua table shared.
    static SharedStore& Instance();

    bool Get(const std::string& key, SharedValue& value) const;
    bool GetBool(const std::string& key, bool& value) const;
    bool GetDouble(const std::string& key, double& value) const;
    bool GetInt(const std::string& key, std::int32_t& value) const;
    bool GetString(const std::string& key, std::string& value) const;

    void Set(const std::string& key, const SharedValue& value);
    void SetBool(const std::string& key, bool value);
    void SetDouble(const std::string& key, double value);
    void SetInt(const std::string& key, std::int32_t value);
    void SetString(const std::string& key, const std::string& value);

    void Clear();
    std::size_t Size() const;

    // One line per entry in key order: key, "=", value. Booleans as true/false,
    // integers in decimal, doubles in the shortest form that reads back exactly (always
    // with a point or an exponent), texts in double quotes; keys and texts escaped.
    void WriteText(std::ostream& out) const;
    // Reads that form (and the older one, where booleans were 1/0 and doubles had six
    // digits); an entry replaces one with the same key. A malformed line is skipped.
    void ReadText(std::istream& in);

private:
    mutable std::mutex mutex_;
    std::map<std::string, SharedValue> values_;
};

// Every byte below 32, above 126 and '%' as '%' and three decimal digits.
std::string EscapeSharedText(std::string_view text);
// '%' and the value of the next three characters as decimal digits (low 8 bits); a '%'
// with fewer than three characters behind it is dropped.
std::string UnescapeSharedText(std::string_view text);

// The text form of one value (what WriteText writes after "=") and its reading.
std::string WriteSharedValue(const SharedValue& value);
SharedValue ReadSharedValue(std::string_view text);

} // namespace qvx::app
