#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include <wx/string.h>

namespace qvx::common {

// Any text argument of the fixed text slots: UTF-8 bytes (char texts) or the
// toolkit's Unicode string, converted once here.
class TextArg {
public:
    TextArg(const char* text) : view_(text ? text : "") {}
    TextArg(std::string_view text) : view_(text) {}
    TextArg(const std::string& text) : view_(text) {}
    TextArg(const wxString& text);
    // The view may point into the object's own storage.
    TextArg(const TextArg&) = delete;
    TextArg& operator=(const TextArg&) = delete;

    std::string_view Utf8() const { return view_; }

private:
    std::string storage_;
    std::string_view view_;
};

// A 512-byte text slot inside shared blocks: NUL-terminated UTF-8, at most 254
// bytes. Plain data: constructing one writes nothing, so a slot that another
// process filled keeps its text (value-initialise it, WclString{}, for an empty one).
class WclString {
public:
    static constexpr std::size_t SlotSize = 512;
    static constexpr std::size_t MaxLength = 254;

    WclString() = default;

    static constexpr std::size_t Capacity() { return MaxLength + 1; }

    // Stores the text and its terminator; a text of 255 bytes or more throws
    // std::out_of_range("WclString: Out of range") and leaves the slot as it was.
    void Set(const TextArg& text);
    WclString& operator=(const TextArg& text)
    {
        Set(text);
        return *this;
    }

    // The bytes up to the terminator, never more than 254 even when another
    // process left the slot unterminated.
    std::string_view View() const;
    std::string Utf8() const { return std::string(View()); }
    // The text as the toolkit's string; bytes that are not UTF-8 read as Windows-1252.
    wxString ToWx() const;

    bool Empty() const { return bytes_[0] == '\0'; }

private:
    char bytes_[SlotSize];
};
static_assert(sizeof(WclString) == 512);
static_assert(alignof(WclString) == 1);

} // namespace qvx::common
