/*
 * Matches a Lua pattern at one subject offset by recursive backtracking. MatchAt resets the
 * captures and the depth and calls Match, which counts the nesting and lets MatchItems walk the
 * pattern. Simple items are consumed in that loop, while repetitions and captures call Match again
 * for the rest of the pattern, so a returned pointer is the end of the whole match and null means
 * try another way. Captures are shared by all nested attempts, so whoever changes one undoes it on
 * failure. Errors leave as exceptions.
 */
#include "viewer/lua/PatternMatcher.h"

#include <cctype>
#include <cstdio>
#include <cstring>

namespace qvx::app {

namespace {

constexpr char Escape = '%';

// Plain char may be signed; the ctype functions and the range comparisons in InSet need values
// from 0 to 255.
int Byte(char c)
{
    return static_cast<unsigned char>(c);
}

} // namespace

PatternError::PatternError(const char* message)
{
    // The text is copied, and cut to fit if necessary, so the message may come from a local
    // buffer, as in MatchBackReference.
    std::snprintf(text_, sizeof(text_), "%s", message);
}

PatternMatcher::PatternMatcher(const char* subject, std::size_t subjectLength, const char* pattern,
                               std::size_t patternLength)
    : srcBegin_(subject), srcEnd_(subject + subjectLength), patBegin_(pattern), patEnd_(pattern + patternLength)
{
}

void PatternMatcher::SetStepCheck(StepCheck check, void* context, std::uint64_t firstCheck)
{
    check_ = check;
    checkContext_ = context;
    // Compared with the running total in steps_, which this call does not reset.
    nextCheck_ = firstCheck;
}

std::ptrdiff_t PatternMatcher::MatchAt(std::size_t at, std::size_t from)
{
    level_ = 0;
    // An exception skips the increment in Match, so the depth has to be restored here. steps_ is
    // kept, so the work of several calls adds up.
    depth_ = MaxDepth;
    const char* end = Match(srcBegin_ + at, patBegin_ + from);
    return end != nullptr ? end - srcBegin_ : -1;
}

// One attempt at the rest of the pattern from p on at s.
const char* PatternMatcher::Match(const char* s, const char* p)
{
    // With MaxDepth 200 the 200th nested attempt takes the counter to 0 and the 201st throws.
    if (depth_-- == 0) {
        throw PatternError("pattern too complex");
    }
    Step();
    const char* end = MatchItems(s, p);
    ++depth_;
    return end;
}

// Walks the items of the pattern; an item that needs backtracking hands the rest of
// the pattern to Match.
const char* PatternMatcher::MatchItems(const char* s, const char* p)
{
    for (;;) {
        if (p == patEnd_) {
            return s;
        }
        switch (*p) {
            case '(':
                if (PatternAt(p + 1) == ')') {
                    // Position is stored as the length, so no ')' will look for this capture; the
                    // pattern goes on after both parentheses.
                    return StartCapture(s, p + 2, Position);
                }
                return StartCapture(s, p + 1, Unfinished);
            case ')': return EndCapture(s, p + 1);
            case '$':
                if (p + 1 == patEnd_) { // only the last byte anchors at the end
                    return s == srcEnd_ ? s : nullptr;
                }
                // Anywhere else '$' is an ordinary byte and is handled as a single character
                // below.
                break;
            case Escape:
                switch (PatternAt(p + 1)) {
                    case 'b':
                        s = MatchBalance(s, p + 2);
                        if (s == nullptr) {
                            return nullptr;
                        }
                        // Skips '%', 'b' and the two delimiters, whose presence MatchBalance has
                        // checked.
                        p += 4;
                        continue;
                    case 'f': {
                        p += 2;
                        if (PatternAt(p) != '[') {
                            throw PatternError("missing '[' after '%f' in pattern");
                        }
                        const char* ep = ClassEnd(p);
                        // The subject's start and end count as the byte 0.
                        const int previous = s == srcBegin_ ? 0 : Byte(s[-1]);
                        const int current = s < srcEnd_ ? Byte(*s) : 0;
                        Step();
                        // Consumes no subject byte, it only tests a border: in "a cat", %f[%a]
                        // holds at offset 2, between the space and the 'c'.
                        if (!InSet(previous, p, ep - 1) && InSet(current, p, ep - 1)) {
                            p = ep;
                            continue;
                        }
                        return nullptr;
                    }
                    case '0':
                    case '1':
                    case '2':
                    case '3':
                    case '4':
                    case '5':
                    case '6':
                    case '7':
                    case '8':
                    case '9':
                        s = MatchBackReference(s, p[1]);
                        if (s == nullptr) {
                            return nullptr;
                        }
                        p += 2;
                        continue;
                    default: break;
                }
                break;
            default: break;
        }
        // A single character class, maybe followed by a repetition.
        const char* ep = ClassEnd(p);
        const char repetition = PatternAt(ep);
        // Also false at the end of the subject, where the rest of the pattern can still match if
        // this item may be empty.
        if (!SingleMatch(s, p, ep)) {
            if (repetition == '*' || repetition == '?' || repetition == '-') {
                p = ep + 1; // they accept no match at all
                continue;
            }
            return nullptr;
        }
        switch (repetition) {
            case '?': {
                // Tries with the byte taken first; if the rest fails, the loop goes on without it
                // and needs no further nesting.
                const char* end = Match(s + 1, ep + 1);
                if (end != nullptr) {
                    return end;
                }
                p = ep + 1;
                continue;
            }
            // The byte at s has already matched, so what remains is a '*' from the next byte on.
            case '+': return MaxExpand(s + 1, p, ep);
            case '*': return MaxExpand(s, p, ep);
            case '-': return MinExpand(s, p, ep);
            default:
                // An item without repetition stays in this loop, so long literal text does not use
                // up the depth.
                ++s;
                p = ep;
                continue;
        }
    }
}

// The end of the single character class at p (p is inside the pattern).
const char* PatternMatcher::ClassEnd(const char* p) const
{
    const char c = *p++;
    if (c == Escape) {
        if (p == patEnd_) {
            throw PatternError("malformed pattern (ends with '%')");
        }
        return p + 1;
    }
    if (c == '[') {
        if (PatternAt(p) == '^') {
            ++p;
        }
        do { // the first byte of a set is a member, even a ']'
            if (p == patEnd_) {
                throw PatternError("malformed pattern (missing ']')");
            }
            // The byte after '%' is skipped, so an escaped ']' does not close the set: "[%]]" is
            // one complete set.
            if (*p++ == Escape && p < patEnd_) {
                ++p;
            }
        } while (PatternAt(p) != ']');
        // In "[]]" the first ']' is a member and the second ends the set. At the pattern's end
        // PatternAt gives 0, so the loop runs once more and throws.
        return p + 1;
    }
    return p;
}

bool PatternMatcher::MatchClass(int c, int cl)
{
    bool result = false;
    switch (std::tolower(cl)) {
        case 'a': result = std::isalpha(c) != 0; break;
        case 'c': result = std::iscntrl(c) != 0; break;
        case 'd': result = std::isdigit(c) != 0; break;
        case 'g': result = std::isgraph(c) != 0; break;
        case 'l': result = std::islower(c) != 0; break;
        case 'p': result = std::ispunct(c) != 0; break;
        case 's': result = std::isspace(c) != 0; break;
        case 'u': result = std::isupper(c) != 0; break;
        case 'w': result = std::isalnum(c) != 0; break;
        case 'x': result = std::isxdigit(c) != 0; break;
        case 'z': result = c == 0; break; // the old name of \0
        default: return cl == c; // an escaped character stands for itself
    }
    return std::islower(cl) ? result : !result; // upper case: the complement
}

// Is c in the set from p (its '[') to ec (its ']')?
bool PatternMatcher::InSet(int c, const char* p, const char* ec)
{
    bool member = true;
    if (p[1] == '^') {
        member = false;
        ++p;
    }
    while (++p < ec) {
        if (*p == Escape) {
            ++p;
            if (MatchClass(c, Byte(*p))) {
                return member;
            }
        } else if (p[1] == '-' && p + 2 < ec) {
            // A '-' forms a range only with a byte on both sides: in "[a-]" it stands for itself.
            // After an escaped class it is also literal, since the class has been consumed by
            // then.
            p += 2;
            if (Byte(p[-2]) <= c && c <= Byte(*p)) {
                return member;
            }
        } else if (Byte(*p) == c) {
            return member;
        }
    }
    return !member;
}

bool PatternMatcher::SingleMatch(const char* s, const char* p, const char* ep)
{
    // Tested before Step and the read, so the end of the subject costs nothing and is never
    // dereferenced.
    if (s >= srcEnd_) {
        return false;
    }
    Step();
    const int c = Byte(*s);
    switch (*p) {
        case '.': return true;
        case Escape: return MatchClass(c, Byte(p[1]));
        case '[': return InSet(c, p, ep - 1);
        default: return Byte(*p) == c;
    }
}

// Greedy repetition: the longest run first, then shorter ones.
const char* PatternMatcher::MaxExpand(const char* s, const char* p, const char* ep)
{
    std::ptrdiff_t run = 0;
    while (SingleMatch(s + run, p, ep)) {
        ++run;
    }
    // For "a*ab" on "aaab" the run is 3; the rest "ab" fails there, then matches with run 2. Run 0
    // is tried too, the empty repetition.
    for (; run >= 0; --run) {
        const char* end = Match(s + run, ep + 1);
        if (end != nullptr) {
            return end;
        }
    }
    return nullptr;
}

// Lazy repetition: the shortest run first, then longer ones.
const char* PatternMatcher::MinExpand(const char* s, const char* p, const char* ep)
{
    for (;;) {
        const char* end = Match(s, ep + 1);
        if (end != nullptr) {
            return end;
        }
        // The rest failed here, so the item must take one more byte; when it can't, no longer run
        // exists either.
        if (!SingleMatch(s, p, ep)) {
            return nullptr;
        }
        ++s;
    }
}

const char* PatternMatcher::StartCapture(const char* s, const char* p, std::ptrdiff_t what)
{
    if (level_ >= MaxCaptures) {
        throw PatternError("too many captures");
    }
    capture_[level_] = Capture{s, what};
    // Raised before the rest is matched, so a nested '(' takes the next slot and captures are
    // numbered by their opening parenthesis. On success the level stays for the caller to read.
    ++level_;
    const char* end = Match(s, p);
    if (end == nullptr) {
        --level_;
    }
    return end;
}

const char* PatternMatcher::EndCapture(const char* s, const char* p)
{
    // The innermost open capture is closed: in "((a)b)" the first ')' ends slot 1 and the second
    // slot 0.
    int open = level_ - 1;
    while (open >= 0 && capture_[open].length != Unfinished) {
        --open;
    }
    if (open < 0) {
        throw PatternError("invalid pattern capture");
    }
    capture_[open].length = s - capture_[open].start;
    const char* end = Match(s, p);
    if (end == nullptr) {
        // Open again, so another attempt can close it at a different place.
        capture_[open].length = Unfinished;
    }
    return end;
}

// %bxy at s; p points at x.
const char* PatternMatcher::MatchBalance(const char* s, const char* p)
{
    if (p + 1 >= patEnd_) {
        throw PatternError("malformed pattern (missing arguments to '%b')");
    }
    Step();
    if (s >= srcEnd_ || *s != *p) {
        return nullptr;
    }
    const char open = p[0];
    const char close = p[1];
    int depth = 1;
    while (++s < srcEnd_) {
        Step();
        // The closing byte is tested first, so with equal delimiters the second one ends the
        // match. On "(a(b)c)d" with %b() the depth goes 1, 2, 1, 0 and the result points at 'd'.
        if (*s == close) {
            if (--depth == 0) {
                return s + 1;
            }
        } else if (*s == open) {
            ++depth;
        }
    }
    return nullptr;
}

// %1 ... %9 at s: the text of that capture again.
const char* PatternMatcher::MatchBackReference(const char* s, char digit)
{
    // %0 gives index -1 and is refused like a capture that does not exist yet or is still open.
    const int index = digit - '1';
    if (index < 0 || index >= level_ || capture_[index].length == Unfinished) {
        char message[40];
        std::snprintf(message, sizeof(message), "invalid capture index %%%d", index + 1);
        throw PatternError(message);
    }
    const std::ptrdiff_t length = capture_[index].length; // a position capture never matches
    // The comparison may read the whole captured text, so its length is counted before it runs.
    Step(1 + static_cast<std::uint64_t>(length > 0 ? length : 0));
    // The remaining length is checked before memcmp, which would otherwise read past the subject.
    // An empty capture matches and returns s itself.
    if (length >= 0 && srcEnd_ - s >= length && std::memcmp(capture_[index].start, s, length) == 0) {
        return s + length;
    }
    return nullptr;
}

} // namespace qvx::app
