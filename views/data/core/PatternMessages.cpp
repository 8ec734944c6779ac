/*
 * Turns the pattern text of a search into messages for the user. The description is found by
 * trying the text out: first each character must fit a byte, then the bytes are compiled, and the
 * compiler's reason and position go into the translated message.
 */
#include "views/data/core/PatternMessages.h"

#include "views/data/core/DataPattern.h"

#include <wx/intl.h>

namespace qvx::app::dataview {

namespace {

// The reasons sregx gives, here for the catalogue.
[[maybe_unused]] const char* const kReasons[] = {
    wxTRANSLATE("\"*\", \"?\" and \"[\" need a backslash inside [...]"),
    wxTRANSLATE("a \"]\" without its \"[\""),
    wxTRANSLATE("a backslash at the end escapes nothing"),
    wxTRANSLATE("\\x needs two hex digits, as in \\x06"),
    wxTRANSLATE("\\X needs 0 or 1 and two hex digits, as in \\X1FF"),
    wxTRANSLATE("a \"[\" without its \"]\""),
};

} // namespace

wxString DescribePatternError(const wxString& text)
{
    std::size_t index = 0;
    for (wxUniChar c : text) {
        // Checked before the conversion so the message can name the character. Positions are shown
        // from 1: a euro sign (0x20AC) after "AB" has index 2 and is reported as character 3.
        if (c.GetValue() > 0xFF)
            return wxString::Format(_("Character %d (\"%s\") has no byte value; write a byte as \\xHH."),
                                    static_cast<int>(index + 1), wxString(c));
        ++index;
    }
    const auto bytes = PatternBytes(text);
    sregx pattern;
    if (!bytes || pattern.Compile(*bytes) != nullptr)
        return {};
    // A failed compile without a reason is treated like empty input.
    if (text.empty() || pattern.Error() == nullptr)
        return _("Enter the bytes to look for.");
    return wxString::Format(_("Character %d: %s."), static_cast<int>(pattern.ErrorPosition() + 1),
                            wxGetTranslation(wxString::FromUTF8(pattern.Error())));
}

wxString PatternExamplesText()
{
    return _("Examples: \"OK\" the bytes O, K;  \"\\x01\\x06\" bytes in hex;  \"\\X1FF\" a 9-bit value;\n"
             "\"A?C\" any one byte between;  \"A*C\" any bytes between;  \"[AB]\" A or B;  \"[!AB]\" neither;\n"
             "\"\\d\" a digit;  \"\\s\" white space;  \"\\n\" a line feed;  \"\\*\" the star itself.");
}

wxString NotFoundText()
{
    return _("Not found.");
}

} // namespace qvx::app::dataview
