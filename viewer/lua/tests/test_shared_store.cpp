// SharedStore: values keep their kind through the text form, malformed files are read
// without harm, and the store is safe to share between threads.

#include "viewer/lua/SharedStore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <sstream>
#include <thread>

using namespace qvx::app;

namespace {

// Exercises SharedStore as a typed key-value map, as a text format and as an object used by
// several threads. Make builds expected values and ExpectSame compares them by kind, so the text
// tests notice a value that returns with the right digits but as another kind. The round trip
// writes one store and reads the text into a fresh one; the other text tests pin the written bytes
// and the reading of irregular input separately. The remaining tests use the typed setters and
// getters directly, including what happens at the size bound.
SharedValue Make(SharedValue::Kind kind, double number = 0, const std::string& text = "")
{
    SharedValue v;
    v.kind = kind;
    v.boolValue = number != 0;
    v.doubleValue = number;
    // The cast is made for integers only, because converting a double outside the int32 range,
    // such as 5e9, is undefined.
    v.intValue = kind == SharedValue::Integer ? static_cast<std::int32_t>(number) : 0;
    v.textValue = text;
    return v;
}

// Compares only the field that belongs to the kind; Make also fills others, which carry no meaning
// for that kind.
void ExpectSame(const SharedValue& a, const SharedValue& b, const std::string& key)
{
    // A fatal failure leaves this helper only, so the caller goes on with its next key.
    ASSERT_EQ(a.kind, b.kind) << key;
    switch (a.kind) {
        case SharedValue::Boolean: EXPECT_EQ(a.boolValue, b.boolValue) << key; break;
        case SharedValue::Integer: EXPECT_EQ(a.intValue, b.intValue) << key; break;
        case SharedValue::Text: EXPECT_EQ(a.textValue, b.textValue) << key; break;
        case SharedValue::Double:
            // NaN is unequal even to itself and needs a test of its own.
            if (std::isnan(a.doubleValue)) {
                EXPECT_TRUE(std::isnan(b.doubleValue)) << key;
            } else {
                EXPECT_EQ(a.doubleValue, b.doubleValue) << key;
                // -0.0 == 0.0 holds, so only the sign bit shows that a negative zero lost its
                // sign.
                EXPECT_EQ(std::signbit(a.doubleValue), std::signbit(b.doubleValue)) << key;
            }
            break;
        default: break;
    }
}

TEST(SharedStoreText, ValuesAndKeysComeBackExactly)
{
    const double inf = std::numeric_limits<double>::infinity();
    // Many rows sit next to another kind: 12.0 must not return as an integer, nor the texts "12"
    // and "true" as a number and a boolean. Keys hold the characters that structure a line, such
    // as '=', line feed and '%'. Explicit lengths (10 and 7) carry the strings past their zero
    // bytes.
    const std::pair<std::string, SharedValue> entries[] = {
        {"int", Make(SharedValue::Integer, 5)},
        {"intmin", Make(SharedValue::Integer, -2147483648.0)},
        {"half", Make(SharedValue::Double, 1000000.5)},
        {"big", Make(SharedValue::Double, 5e9)},
        {"integral double", Make(SharedValue::Double, 12.0)},
        {"tenth", Make(SharedValue::Double, 0.1)},
        {"tiny", Make(SharedValue::Double, 5e-324)},
        {"negzero", Make(SharedValue::Double, -0.0)},
        {"inf", Make(SharedValue::Double, inf)},
        {"-inf", Make(SharedValue::Double, -inf)},
        {"nan", Make(SharedValue::Double, std::nan(""))},
        {"yes", Make(SharedValue::Boolean, 1)},
        {"no", Make(SharedValue::Boolean, 0)},
        {"offer", Make(SharedValue::Text, 0, "50% off")},
        {"odd text", Make(SharedValue::Text, 0, std::string("a\nb\"c=d\r\0\xff", 10))},
        {"numeric text", Make(SharedValue::Text, 0, "12")},
        {"word true", Make(SharedValue::Text, 0, "true")},
        {"empty text", Make(SharedValue::Text, 0, "")},
        {"empty", Make(SharedValue::Empty)},
        {"k=v", Make(SharedValue::Integer, 1)},
        {"line\nfeed", Make(SharedValue::Integer, 2)},
        {"cr\r", Make(SharedValue::Integer, 3)},
        {"50%", Make(SharedValue::Integer, 4)},
        {"", Make(SharedValue::Integer, 6)},
        {std::string("nul\0key", 7), Make(SharedValue::Integer, 7)},
    };
    SharedStore store;
    for (const auto& [key, value] : entries) {
        store.Set(key, value);
    }
    std::stringstream text;
    store.WriteText(text);

    SharedStore read;
    read.ReadText(text);
    // The count catches a key that was split into two entries or merged with another, which the
    // lookups below would not all show.
    ASSERT_EQ(read.Size(), std::size(entries)) << text.str();
    for (const auto& [key, value] : entries) {
        SharedValue back;
        ASSERT_TRUE(read.Get(key, back)) << key << "\n" << text.str();
        ExpectSame(value, back, key);
    }
}

TEST(SharedStoreText, WrittenForm)
{
    SharedStore store;
    store.SetString("a", "50% off");
    store.SetBool("b", true);
    store.SetInt("c", -7);
    store.SetDouble("d", 2.5);
    store.SetDouble("e", 3.0);
    store.SetInt("k=v\n", 1);
    std::ostringstream out;
    store.WriteText(out);
    // An escape is '%' and three decimal digits: '%' is 037, '=' in a key is 061 and a line feed
    // 010. The ".0" of 3.0 is what lets it be read back as a double.
    EXPECT_EQ(out.str(), "a=\"50%037 off\"\nb=true\nc=-7\nd=2.5\ne=3.0\nk%061v%010=1\n");
}

// Files of the older form: booleans as 1/0, doubles with six digits, plain keys.
TEST(SharedStoreText, OlderFilesAndMalformedLines)
{
    // A whole number outside int32 becomes a double: -2147483649 is one below the smallest
    // integer. A value that is neither number nor word is taken as text and loses its first and
    // last character as if they were quotes, so 1.2.3 gives ".2." and 1e999, too large for a
    // double, gives "e99". The line "=" makes an entry with an empty key, which "=5" later
    // replaces.
    std::istringstream in("b=1\r\nn=12\nd=1e+06\nbig=5000000000\nneg=-2147483649\nf= 2.5 \nx=\"abc\"\n50%=1\n"
                          "\n=\nnovalue\nempty=\nshort=x\nquote=\"\nk==\n=5\nsign=+3\nbad=1.2.3\nover=1e999\n");
    SharedStore store;
    ASSERT_NO_THROW(store.ReadText(in));
    const struct {
        const char* key;
        SharedValue expected;
    } cases[] = {
        {"b", Make(SharedValue::Integer, 1)},
        {"n", Make(SharedValue::Integer, 12)},
        {"d", Make(SharedValue::Double, 1e6)},
        {"big", Make(SharedValue::Double, 5e9)},
        {"neg", Make(SharedValue::Double, -2147483649.0)},
        {"f", Make(SharedValue::Double, 2.5)},
        {"x", Make(SharedValue::Text, 0, "abc")},
        {"50%", Make(SharedValue::Integer, 1)},
        {"empty", Make(SharedValue::Empty)},
        {"short", Make(SharedValue::Text, 0, "")},
        {"quote", Make(SharedValue::Text, 0, "")},
        {"k", Make(SharedValue::Text, 0, "")},
        {"", Make(SharedValue::Integer, 5)},
        {"sign", Make(SharedValue::Integer, 3)},
        {"bad", Make(SharedValue::Text, 0, ".2.")},
        {"over", Make(SharedValue::Text, 0, "e99")},
    };
    // The key "50%" keeps its lone percent sign here, whereas UnescapeSharedText drops one at the
    // end of a text.
    for (const auto& c : cases) {
        SharedValue v;
        ASSERT_TRUE(store.Get(c.key, v)) << c.key;
        ExpectSame(c.expected, v, c.key);
    }
    SharedValue v;
    // A line without '=' makes no entry, not even an empty one.
    EXPECT_FALSE(store.Get("novalue", v));
}

TEST(SharedStoreText, Unescaping)
{
    // Only three digits form an escape; with fewer, the '%' is dropped and the digits stay, so
    // "%25" gives "25". A code above 255 keeps its low eight bits: 300 & 0xFF is 44, a comma.
    const std::pair<std::string, std::string> cases[] = {
        {"%037", "%"},
        {"a%010b", "a\nb"},
        {"%1", "1"},
        {"ab%", "ab"},
        {"%25", "25"},
        {"%255%000", std::string("\xff\0", 2)},
        {"%300", std::string(1, static_cast<char>(300 & 0xFF))},
        {"plain", "plain"},
    };
    for (const auto& [in, out] : cases) {
        EXPECT_EQ(UnescapeSharedText(in), out) << in;
    }
    EXPECT_EQ(EscapeSharedText("50% off\x7f"), "50%037 off%127");
}

TEST(SharedStore, GettersByKindAndSeparateInstances)
{
    SharedStore store;
    store.SetDouble("x", 1.5);
    double d = 0;
    std::int32_t i = 0;
    bool b = false;
    std::string s;
    EXPECT_TRUE(store.GetDouble("x", d));
    EXPECT_EQ(d, 1.5);
    // Getters do not convert: a double is refused as an integer, a boolean or a string.
    EXPECT_FALSE(store.GetInt("x", i));
    EXPECT_FALSE(store.GetBool("x", b));
    EXPECT_FALSE(store.GetString("x", s));
    EXPECT_FALSE(store.GetDouble("missing", d));
    // Setting an existing key replaces the kind along with the value.
    store.SetString("x", "now text");
    EXPECT_TRUE(store.GetString("x", s));
    EXPECT_EQ(s, "now text");

    SharedValue v;
    EXPECT_FALSE(SharedStore::Instance().Get("x", v)) << "a store of its own is not the process store";
    store.Clear();
    EXPECT_EQ(store.Size(), 0u);
}

// A store holds at most its bound: its keys and texts and SharedEntryBytes for each
// entry. A value beyond it is refused and the store keeps what it had; a replaced value
// gives back what it held.
TEST(SharedStore, BoundOfWhatItHolds)
{
    // The totals beside the steps count 64 for SharedEntryBytes, which makes the bound 202. The
    // first step costs 64 + 2 + 4 = 70; emptying "ab" later returns its 4 bytes, 135 to 131, and
    // so makes room for the "x" refused before.
    constexpr std::size_t Bound = 3 * SharedEntryBytes + 10;
    const struct {
        const char* key;
        std::string text;
        bool taken;
    } steps[] = {
        {"ab", "cdef", true}, // 70
        {"n", "", true}, // 135
        {"x", "yyyy", false}, // 204 > 202
        {"ab", "", true}, // 131
        {"x", "yyyy", true}, // 200
        {"ab", "cdefg", false}, // 205
        {"n", std::string(66, 'z'), false}, // 266
        {"x", "", true}, // 196
        {"x", std::string(Bound, 'z'), false}, // beyond the bound alone
    };
    SharedStore store(Bound);
    std::map<std::string, std::string> expected;
    for (const auto& step : steps) {
        EXPECT_EQ(store.SetString(step.key, step.text), step.taken) << step.key << " " << step.text.size();
        if (step.taken) {
            expected[step.key] = step.text;
        }
        // Every accepted value is checked after each step, so a refused replacement that had
        // already erased the old text would show at once.
        for (const auto& [key, text] : expected) {
            std::string held;
            EXPECT_TRUE(store.GetString(key, held) && held == text) << key;
        }
    }
    store.Clear();
    // The key "big" takes the 3 bytes subtracted here. The call also shows that Clear resets the
    // count, as any remainder would push this entry over the bound.
    EXPECT_TRUE(store.SetString("big", std::string(Bound - SharedEntryBytes - 3, 'z'))) << "exactly the bound";

    // A file is read up to the bound: the entry beyond it is skipped, later ones still fit.
    SharedStore small(2 * SharedEntryBytes + 10);
    // The bound is 138: "a" takes 65, "b" with its ten characters would bring the total to 140,
    // and "c" brings it to 130.
    std::istringstream in("a=1\nb=\"0123456789\"\nc=2\n");
    small.ReadText(in);
    SharedValue v;
    EXPECT_TRUE(small.Get("a", v) && small.Get("c", v) && !small.Get("b", v));
}

TEST(SharedStore, SharedBetweenThreads)
{
    SharedStore store;
    constexpr int Count = 2000;
    // Each writer has its own prefix, so the two never set the same key and the final count is
    // known. Entry n / 2 was written earlier by the same thread, or just now when n is 0.
    auto writer = [&store](const std::string& prefix) {
        for (int n = 0; n < Count; ++n) {
            store.SetInt(prefix + std::to_string(n), n);
            std::int32_t back = -1;
            store.GetInt(prefix + std::to_string(n / 2), back);
        }
    };
    // Writes out the whole store while both writers are adding to it, the case where an unlocked
    // walk over the entries would break.
    auto saver = [&store]() {
        for (int n = 0; n < 50; ++n) {
            std::ostringstream out;
            store.WriteText(out);
        }
    };
    std::thread a(writer, "a");
    std::thread b(writer, "b");
    std::thread c(saver);
    // All three threads hold a reference to store, so they must end before it is counted and
    // destroyed.
    a.join();
    b.join();
    c.join();
    // Two writers with 2000 distinct keys each leave 4000 entries; an insertion lost between
    // threads would lower the count.
    EXPECT_EQ(store.Size(), static_cast<std::size_t>(2 * Count));
}

} // namespace
