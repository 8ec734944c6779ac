/*
 * Compiles a search text into a chain of nodes, each holding the set of 9-bit values it accepts.
 * Compile reads the text from left to right and handles "*", "?" and the brackets itself;
 * ParseAtom adds the values of a single character or escape to the set being built. nodes_ owns
 * the nodes, while next, back, first_ and current_ are plain pointers to them. Feed then walks the
 * chain, and Rewind puts it back at the first node.
 */
#include "views/data/core/DataPattern.h"

#include "libqvxcommon/core/NumberText.h"

namespace qvx::app::dataview {

namespace {

// Two hex digits at `pos`, or -1.
int HexByte(std::string_view text, std::size_t pos)
{
    if (pos + 2 > text.size())
        return -1;
    const int high = qvx::common::HexDigitValue(text[pos]);
    const int low = qvx::common::HexDigitValue(text[pos + 1]);
    return high < 0 || low < 0 ? -1 : high * 16 + low;
}

} // namespace

bool sregx::ParseAtom(std::string_view text, std::size_t& pos, std::bitset<512>& set, const char*& reason)
{
    const char c = text[pos];
    // Compile takes these three itself outside brackets, so they get here only from inside a
    // class.
    if (c == '*' || c == '?' || c == '[') {
        reason = "\"*\", \"?\" and \"[\" need a backslash inside [...]";
        return false;
    }
    if (c == ']') {
        reason = "a \"]\" without its \"[\"";
        return false;
    }
    if (c != '\\') {
        // The cast keeps bytes above 127 positive: as a negative char, 0xE9 would become a huge
        // index, on which std::bitset::set throws.
        set.set(static_cast<unsigned char>(c));
        ++pos;
        return true;
    }
    if (pos + 1 >= text.size()) {
        reason = "a backslash at the end escapes nothing";
        return false;
    }
    const char e = text[pos + 1];
    // Moved before the escape is checked, so a refused "\x" leaves pos past its start. Compile
    // therefore reports the position it saved in atom.
    pos += 2;
    switch (e) {
        case '!':
        case '*':
        case '?':
        case '[':
        case '\\':
        case ']': set.set(static_cast<unsigned char>(e)); return true;
        case 'n': set.set(10); return true;
        case 's':
            for (unsigned v : {9u, 10u, 13u, 32u})
                set.set(v);
            return true;
        case 'd':
            for (unsigned v = '0'; v <= '9'; ++v)
                set.set(v);
            return true;
        case 'x': {
            const int value = HexByte(text, pos);
            if (value < 0) {
                reason = "\\x needs two hex digits, as in \\x06";
                return false;
            }
            set.set(static_cast<unsigned>(value));
            pos += 2;
            return true;
        }
        case 'X': {
            const int value = pos < text.size() && (text[pos] == '0' || text[pos] == '1') ? HexByte(text, pos + 1) : -1;
            if (value < 0) {
                reason = "\\X needs 0 or 1 and two hex digits, as in \\X1FF";
                return false;
            }
            // The first digit chooses the upper or lower half: "\X1FF" gives 256 + 255 = 511, the
            // highest index of the set.
            set.set(static_cast<unsigned>((text[pos] == '1' ? 256 : 0) + value));
            pos += 3;
            return true;
        }
        default: return true; // an unknown escape adds nothing
    }
}

const sregx::Node* sregx::Compile(std::string_view text)
{
    Clear();
    const char* reason = nullptr;
    const auto refuse = [&](std::size_t at, const char* why) -> const Node* {
        // Clear comes first because it also resets error_. The reasons are string literals, so
        // keeping the bare pointer is enough.
        Clear();
        error_ = why;
        errorPosition_ = at;
        return nullptr;
    };
    bool star = false;
    std::size_t pos = 0;
    // An empty text is handled apart, as size() - 1 would wrap around.
    const std::size_t last = text.empty() ? 0 : text.size() - 1;
    while (pos < text.size()) {
        std::bitset<512> set;
        const char c = text[pos];
        if (c == '*') {
            // Only between elements: a star before the first element or at
            // the end has nothing to make searching.
            if (!nodes_.empty() && pos != last)
                star = true;
            ++pos;
            continue;
        }
        if (c == '?') {
            if (pos == 0 || pos == last) {
                ++pos;
                continue;
            }
            set.set();
            ++pos;
        } else if (c == '[') {
            const std::size_t opened = pos;
            ++pos;
            bool negated = false;
            if (pos < text.size() && text[pos] == '!') {
                negated = true;
                ++pos;
            }
            bool closed = false;
            while (pos < text.size()) {
                if (text[pos] == ']') {
                    closed = true;
                    ++pos;
                    break;
                }
                const std::size_t atom = pos;
                if (!ParseAtom(text, pos, set, reason))
                    return refuse(atom, reason);
            }
            if (!closed)
                return refuse(opened, "a \"[\" without its \"]\"");
            // The flip covers all 512 values: "[!A]" accepts 511 of them, among them 0x141, whose
            // low byte is that of "A".
            if (negated)
                set.flip();
        } else {
            const std::size_t atom = pos;
            if (!ParseAtom(text, pos, set, reason))
                return refuse(atom, reason);
        }
        auto node = std::make_unique<Node>();
        node->accepted = set;
        Node* added = node.get();
        if (!nodes_.empty())
            nodes_.back()->next = added;
        nodes_.push_back(std::move(node));
        if (first_ == nullptr)
            first_ = added;
        // A star marks just the element after it. In "A*B" a value other than B leaves Feed
        // waiting at B; in "AB" it sends Feed back to A.
        added->searching = star;
        added->back = star ? added : first_;
        star = false;
    }
    Rewind();
    // This is null when the text gave no element, as with "" or "*", and SetPatternSearch then
    // answers false.
    return first_;
}

void sregx::Clear()
{
    error_ = nullptr;
    errorPosition_ = 0;
    nodes_.clear();
    first_ = nullptr;
    current_ = nullptr;
    restart_ = false;
}

std::optional<std::string> PatternBytes(const wxString& text)
{
    std::string bytes;
    bytes.reserve(text.length());
    for (wxUniChar c : text) {
        const wxUint32 code = c.GetValue();
        if (code > 0xFF)
            return std::nullopt;
        // U+00E9 becomes the byte 0xE9; where char is signed it is stored as a negative value,
        // which ParseAtom casts back.
        bytes.push_back(static_cast<char>(code));
    }
    return bytes;
}

} // namespace qvx::app::dataview
