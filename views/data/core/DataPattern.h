#pragma once

#include <bitset>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <wx/string.h>

namespace qvx::app::dataview {

// The data search's byte pattern: a chain of elements, each a set of accepted
// 9-bit values, fed one value per event as the events come.
//
// Syntax, one element per value: a character stands for its byte value; "?"
// for any value; "[...]" for a class of atoms ("[!...]" for every value but
// those); "*" lets the next element skip the values it does not accept; a
// backslash escapes "!*?[\]" and gives "\n" (10), "\s" (blanks), "\d"
// (digits), "\xHH" (a byte) and "\X0HH" / "\X1HH" (a 9-bit value). A leading
// or trailing "*" or "?" is ignored. A backslash before any other character
// adds nothing; a backslash at the very end is refused.
class sregx {
public:
    struct Node {
        std::bitset<512> accepted;
        Node* next = nullptr;
        Node* back = nullptr;
        bool searching = false;
    };

    sregx() = default;
    virtual ~sregx() = default;
    sregx(const sregx&) = delete;
    sregx& operator=(const sregx&) = delete;

    // The first element, or null when the text is no valid pattern or holds
    // no element (Error and ErrorPosition then say why and where). The
    // current element is the first.
    const Node* Compile(std::string_view pattern);
    // What the last Compile refused, in English; null after a good one.
    const char* Error() const { return error_; }
    // The byte of the pattern where the refused element starts.
    std::size_t ErrorPosition() const { return errorPosition_; }
    // 1 the pattern completed with this value, 0 in progress (or a searching
    // element still waits), -1 the attempt broke. Only the low 9 bits count.
    int Feed(unsigned value)
    {
        Node* node = current_;
        if (node == nullptr)
            return -1;
        if (!node->accepted.test(value & 511u)) {
            if (node->searching)
                return 0;
            restart_ = node != first_;
            current_ = node->back;
            return -1;
        }
        if (node->next == nullptr)
            return 1;
        current_ = node->next;
        return 0;
    }
    // The attempt that broke last had matched at least its first element.
    bool RestartNeeded() const { return restart_; }
    // Back to the first element, as after a compile.
    void Rewind()
    {
        current_ = first_;
        restart_ = false;
    }
    void Clear();
    bool IsEmpty() const { return first_ == nullptr; }

private:
    // One atom at `pos`, its values added to `set`; false when refused.
    static bool ParseAtom(std::string_view text, std::size_t& pos, std::bitset<512>& set, const char*& reason);

    std::vector<std::unique_ptr<Node>> nodes_;
    Node* first_ = nullptr;
    Node* current_ = nullptr;
    bool restart_ = false;
    const char* error_ = nullptr;
    std::size_t errorPosition_ = 0;
};

// The pattern as the dialog's text: every character its Latin-1 byte; empty
// when a character lies above U+00FF (it has no byte to match).
std::optional<std::string> PatternBytes(const wxString& text);

} // namespace qvx::app::dataview
