#pragma once
// Named values that the Lua states of one process share (the Lua table shared), and
// the text form in which a host saves and loads a store.

#include <cstddef>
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

// What a store holds at most: its keys and texts, and SharedEntryBytes for each entry.
// Scripts fill the process's store, outside the memory limit of their states.
constexpr std::size_t MaxSharedStoreBytes = std::size_t{256} << 20;
constexpr std::size_t SharedEntryBytes = 64;

// An ordered map from key to value (ordered by the key bytes). Every operation takes
// the store's lock: the protocol view's export thread uses it beside the GUI thread.
class SharedStore {
public:
    explicit SharedStore(std::size_t maxBytes = MaxSharedStoreBytes) : maxBytes_(maxBytes) {}
    SharedStore(const SharedStore&) = delete;
    SharedStore& operator=(const SharedStore&) = delete;

    // The process-wide store behind the Lua table shared.
    static SharedStore& Instance();

    bool Get(const std::string& key, SharedValue& value) const;
    bool GetBool(const std::string& key, bool& value) const;
    bool GetDouble(const std::string& key, double& value) const;
    bool GetInt(const std::string& key, std::int32_t& value) const;
    bool GetString(const std::string& key, std::string& value) const;

    // Insert or replace; false (and the store unchanged) when the store would hold
    // more than its bound.
    bool Set(const std::string& key, const SharedValue& value);
    bool SetBool(const std::string& key, bool value);
    bool SetDouble(const std::string& key, double value);
    bool SetInt(const std::string& key, std::int32_t value);
    bool SetString(const std::string& key, const std::string& value);

    void Clear();
    std::size_t Size() const;

    // One line per entry in key order: key, "=", value. Booleans as true/false,
    // integers in decimal, doubles in the shortest form that reads back exactly (always
    // with a point or an exponent), texts in double quotes; keys and texts escaped.
    void WriteText(std::ostream& out) const;
    // Reads that form (and the older one, where booleans were 1/0 and doubles had six
    // digits); an entry replaces one with the same key. A malformed line is skipped, and
    // so is an entry beyond the bound.
    void ReadText(std::istream& in);

private:
    mutable std::mutex mutex_;
    std::map<std::string, SharedValue> values_;
    std::size_t maxBytes_;
    std::size_t bytes_ = 0; // what values_ holds, counted as the bound counts it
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
