#pragma once

#include <wx/string.h>

#include <map>
#include <string>
#include <vector>

namespace qvx::app {

// A view's whole state as its command-line options: option key (as written on
// the command line, "-g", "-s", "--font=") to value, in byte order of the keys.
// Its text form is what the view reports to the server and what the server
// gives back when it starts the view again: for every entry a blank, the key
// and the value (" -g900x600+0+120 -s1"). Values that may hold blanks are
// stored encoded (EncodeArgumentValue), so the text splits back into the same
// options.
class ArgumentMap {
public:
    // The value under key, or an empty text.
    wxString Get(const wxString& key) const;
    bool Has(const wxString& key) const { return entries_.count(key) != 0; }
    void Set(const wxString& key, const wxString& value) { entries_[key] = value; }
    // The number formatted with "%ld".
    void SetNumber(const wxString& key, long value);
    // The value parsed as a whole decimal number, else `fallback`.
    long GetNumber(const wxString& key, long fallback) const;
    void Remove(const wxString& key) { entries_.erase(key); }
    void Clear() { entries_.clear(); }
    bool IsEmpty() const { return entries_.empty(); }

    wxString ToString() const;
    // The text form split into arguments (one per entry while values hold no blank).
    std::vector<std::string> ToArguments() const;

private:
    struct ByteOrder {
        bool operator()(const wxString& a, const wxString& b) const { return a.utf8_string() < b.utf8_string(); }
    };
    std::map<wxString, wxString, ByteOrder> entries_;
};

} // namespace qvx::app
