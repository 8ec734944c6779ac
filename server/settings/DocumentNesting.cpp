/*
 * Measures how deep a document nests before a recursive reader gets to see it. Both scans run over
 * the text once with a depth counter instead of recursion, so their own stack use does not grow
 * with the nesting. The INFO scan works line by line through a small cursor and a state that
 * carries over between lines; the XML scan jumps from one "<" to the next and steps over markup
 * that opens no element.
 */
#include "server/settings/DocumentNesting.h"

#include <algorithm>

namespace qvx::app {

namespace {

bool IsAsciiBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// One line of an INFO document as its reader sees it: up to the first zero byte.
class InfoLine {
public:
    // Without a zero byte, find gives npos and min turns that into the full length.
    explicit InfoLine(std::string_view line) : line_(line.substr(0, std::min(line.find('\0'), line.size()))) {}

    void SkipBlanks()
    {
        while (pos_ < line_.size() && IsAsciiBlank(line_[pos_]))
            ++pos_;
    }
    bool AtEnd() const { return pos_ >= line_.size() || line_[pos_] == ';'; }
    // The zero returned at the end cannot be mistaken for text, because the line was cut at its
    // first zero byte.
    char Peek() const { return pos_ < line_.size() ? line_[pos_] : '\0'; }
    void Skip() { ++pos_; }

    void SkipWord()
    {
        while (pos_ < line_.size() && !IsAsciiBlank(line_[pos_]) && line_[pos_] != ';')
            ++pos_;
    }

    // A quoted text; false when it does not end on this line.
    bool SkipQuoted()
    {
        bool escaped = false;
        // Starts behind the opening quote. A backslash escapes one character: in "a\" the quote is
        // text, while in "a\\" the second backslash is the escaped one and the quote closes.
        for (++pos_; pos_ < line_.size(); ++pos_) {
            if (!escaped && line_[pos_] == '"') {
                ++pos_;
                return true;
            }
            escaped = !escaped && line_[pos_] == '\\';
        }
        return false;
    }

    // After a quoted value: a "\" continues it on the next line. Returns
    // false when the rest of the line is not what the reader accepts.
    bool SkipContinuation(bool& continues)
    {
        SkipBlanks();
        continues = false;
        if (Peek() != '\\')
            return true;
        Skip();
        SkipBlanks();
        // Only blanks or a ";" comment may follow the backslash; anything else makes the line
        // unacceptable.
        continues = AtEnd();
        return continues;
    }

private:
    std::string_view line_;
    std::size_t pos_ = 0;
};

std::size_t LineAt(std::string_view text, std::size_t offset)
{
    return 1 + static_cast<std::size_t>(std::count(text.begin(), text.begin() + offset, '\n'));
}

bool StartsWith(std::string_view text, std::size_t at, std::string_view prefix)
{
    return text.substr(at, prefix.size()) == prefix;
}

} // namespace

std::size_t InfoLineNestedTooDeep(std::string_view text, std::size_t maxDepth)
{
    // Key waits for a key or a brace, Data for the value on the key's own line, Continuation for
    // the next quoted piece of a value.
    enum class Expect { Key, Data, Continuation };
    Expect expect = Expect::Key;
    bool haveKey = false; // a "{" opens the children of the last key
    std::size_t depth = 0;
    std::size_t lineNumber = 0;
    std::size_t start = 0;
    // A start equal to the size still reads the last, possibly empty, line; start then becomes
    // size + 1 and the loop ends.
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        InfoLine line(text.substr(start, end - start));
        ++lineNumber;
        start = end + 1;
        line.SkipBlanks();
        if (line.Peek() == '#')
            continue; // a directive: the document is refused for it anyway
        for (;;) {
            line.SkipBlanks();
            if (line.AtEnd()) {
                // A key may stand without a value. haveKey stays set, so a "{" on the following
                // line still belongs to that key.
                if (expect == Expect::Data)
                    expect = Expect::Key;
                break;
            }
            const char c = line.Peek();
            if (expect == Expect::Continuation) {
                bool continues = false;
                if (c != '"' || !line.SkipQuoted() || !line.SkipContinuation(continues))
                    return 0;
                expect = continues ? Expect::Continuation : Expect::Key;
            } else if (c == '{') {
                if (expect == Expect::Key && !haveKey)
                    return 0;
                // With maxDepth 2, the text "a { b { c {" is reported at its third brace.
                if (++depth > maxDepth)
                    return lineNumber;
                line.Skip();
                haveKey = false;
                expect = Expect::Key;
            } else if (c == '}') {
                if (depth == 0)
                    return 0;
                --depth;
                line.Skip();
                // A closed section cannot be opened again: in "a { } {" the second "{" has no key
                // and ends the scan.
                haveKey = false;
                expect = Expect::Key;
            } else if (expect == Expect::Key) {
                if (c == '"') {
                    bool continues = false;
                    if (!line.SkipQuoted() || !line.SkipContinuation(continues) || continues)
                        return 0; // a key never continues
                } else {
                    line.SkipWord();
                }
                haveKey = true;
                expect = Expect::Data;
            } else {
                bool continues = false;
                if (c == '"') {
                    if (!line.SkipQuoted() || !line.SkipContinuation(continues))
                        return 0;
                } else {
                    line.SkipWord();
                }
                expect = continues ? Expect::Continuation : Expect::Key;
            }
        }
    }
    return 0;
}

std::size_t XmlLineNestedTooDeep(std::string_view text, std::size_t maxDepth)
{
    std::size_t depth = 0;
    std::size_t i = 0;
    // Moves i behind the next end mark, or to the end of the text when there is none, which also
    // ends the outer loop.
    const auto skipPast = [&](std::string_view end) {
        const std::size_t at = text.find(end, i);
        i = at == std::string_view::npos ? text.size() : at + end.size();
    };
    while ((i = text.find('<', i)) != std::string_view::npos) {
        if (StartsWith(text, i, "<?")) {
            skipPast("?>");
        } else if (StartsWith(text, i, "<!--")) {
            skipPast("-->");
        } else if (StartsWith(text, i, "<![CDATA[")) {
            skipPast("]]>");
        } else if (StartsWith(text, i, "<!")) {
            // A document type: its internal subset in brackets may hold ">".
            int brackets = 0;
            // In <!DOCTYPE a [<!ELEMENT b ANY>]> the first ">" lies inside the brackets and is
            // passed over; the last one ends the declaration.
            for (i += 2; i < text.size() && (text[i] != '>' || brackets > 0); ++i) {
                if (text[i] == '[')
                    ++brackets;
                else if (text[i] == ']' && brackets > 0)
                    --brackets;
            }
            ++i;
        } else if (StartsWith(text, i, "</")) {
            if (depth == 0)
                return 0;
            --depth;
            skipPast(">");
        } else {
            // An element: its attributes' quoted values may hold ">" and "/".
            const std::size_t open = i;
            // Holds the quote character that opened the value, so the other kind of quote inside
            // it is plain text.
            char quote = 0;
            for (++i; i < text.size(); ++i) {
                const char c = text[i];
                if (quote != 0) {
                    if (c == quote)
                        quote = 0;
                } else if (c == '"' || c == '\'') {
                    quote = c;
                } else if (c == '>') {
                    break;
                }
            }
            if (i >= text.size())
                return 0;
            // The elements around it are sections: as many as INFO braces.
            if (depth > maxDepth)
                return LineAt(text, open);
            // An element such as <a/> has no end tag to lower the depth again, so it must not
            // raise it.
            if (text[i - 1] != '/')
                ++depth;
            ++i;
        }
    }
    return 0;
}

} // namespace qvx::app
