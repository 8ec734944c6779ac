#pragma once
// Whether a reloaded template changed its split function: the text of that function,
// normalised so that blank lines, indentation and comments do not count.

#include <optional>
#include <string>

namespace qvx::protocol {

// Line ends, tabs, runs of blanks and empty lines made uniform, the first block comment
// and every line comment dropped.
std::string NormalizeSplitSource(const std::string& text);
std::string StripBlockComment(const std::string& text);
std::string StripLineComments(const std::string& text);
// Position of the first "--[[" (none when it follows a "-" or starts the text) and of
// the first "--]]"; -1 when none.
long FindBlockCommentStart(const std::string& text);
long FindBlockCommentEnd(const std::string& text);

// Remembers the split function of the last template it saw.
class SplitWatch {
public:
    // True when the template's split function differs from the one seen last (the
    // first template always differs). Both markers ("function split(" and a following
    // "\nend\n") are looked for in the normalised text; when either is missing, the whole
    // normalised text is compared instead.
    bool Changed(const std::string& templateText);
    void Forget() { last_.reset(); }

private:
    std::optional<std::string> last_;
};

} // namespace qvx::protocol
