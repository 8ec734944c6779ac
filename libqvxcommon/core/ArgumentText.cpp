/*
 * Splits a stored argument text at blanks, and encodes or decodes single values so that they
 * survive the split. Values must be encoded before they are joined and decoded after splitting.
 */
#include "libqvxcommon/core/ArgumentText.h"

namespace qvx::common {

std::vector<std::string> SplitArgumentText(std::string_view text)
{
    std::vector<std::string> args;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t blank = text.find(' ', start);
        const std::size_t end = blank == std::string_view::npos ? text.size() : blank;
        if (end > start)
            args.emplace_back(text.substr(start, end - start));
        // Steps past the blank; without one, this passes the text's end and stops the loop.
        start = end + 1;
    }
    return args;
}

std::string EncodeArgumentValue(std::string_view value)
{
    std::string out;
    out.reserve(value.size());
    for (const char c : value) {
        if (c == ' ')
            out += "%20";
        else if (c == '%')
            out += "%25";
        else
            out.push_back(c);
    }
    return out;
}

std::string DecodeArgumentValue(std::string_view value)
{
    std::string out;
    out.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        const std::string_view rest = value.substr(i, 3);
        if (rest == "%20") {
            out.push_back(' ');
            i += 2;
        } else if (rest == "%25") {
            out.push_back('%');
            // With the loop's own step this skips all three characters, so a decoded "%" is not
            // examined again.
            i += 2;
        } else {
            out.push_back(value[i]);
        }
    }
    return out;
}

} // namespace qvx::common
