#pragma once
// Lua 5.3 pattern matching over byte strings (the reference manual's section on
// patterns), with a count of the work it does: one step for every attempt at the rest
// of a pattern and for every subject byte it looks at. The caller decides what steps
// cost; the Lua string functions bill those beyond a linear allowance to the
// instruction budget, which stops patterns that backtrack without end.
//
// Like the stock matcher it checks the pattern only as far as it gets: a malformed
// part that no attempt reaches raises nothing. Plain data, no destructor: a Lua error
// may unwind over it.

#include <cstddef>
#include <cstdint>

namespace qvx::app {

// A malformed pattern: Lua's message for it.
class PatternError {
public:
    explicit PatternError(const char* message);
    const char* Message() const { return text_; }

private:
    char text_[64];
};

// Thrown when the step check refuses further steps.
struct PatternStepsRefused {};

class PatternMatcher {
public:
    static constexpr int MaxCaptures = 32;
    // Nesting of pattern attempts before "pattern too complex".
    static constexpr int MaxDepth = 200;

    static constexpr std::ptrdiff_t Unfinished = -1; // capture length while still open
    static constexpr std::ptrdiff_t Position = -2; // capture length of a position capture ()

    struct Capture {
        const char* start;
        std::ptrdiff_t length;
    };

    // Called when the step count reaches the check point; returns the next check point
    // or throws PatternStepsRefused.
    using StepCheck = std::uint64_t (*)(void* context, std::uint64_t steps);

    PatternMatcher(const char* subject, std::size_t subjectLength, const char* pattern, std::size_t patternLength);

    void SetStepCheck(StepCheck check, void* context, std::uint64_t firstCheck);

    // Matches the pattern from its byte `from` on (after a '^' the caller took as the
    // anchor) at subject offset `at` (at most the subject length): the offset after the
    // match, or -1. Throws PatternError. The captures of the last attempt stay readable.
    std::ptrdiff_t MatchAt(std::size_t at, std::size_t from = 0);

    int CaptureCount() const { return level_; }
    const Capture& CaptureAt(int i) const { return capture_[i]; }
    const char* Subject() const { return srcBegin_; }
    std::size_t SubjectLength() const { return static_cast<std::size_t>(srcEnd_ - srcBegin_); }
    std::uint64_t Steps() const { return steps_; }

private:
    const char* Match(const char* s, const char* p);
    const char* MatchItems(const char* s, const char* p);
    const char* ClassEnd(const char* p) const;
    bool SingleMatch(const char* s, const char* p, const char* ep);
    static bool MatchClass(int c, int cl);
    static bool InSet(int c, const char* p, const char* ec);
    const char* MaxExpand(const char* s, const char* p, const char* ep);
    const char* MinExpand(const char* s, const char* p, const char* ep);
    const char* StartCapture(const char* s, const char* p, std::ptrdiff_t what);
    const char* EndCapture(const char* s, const char* p);
    const char* MatchBalance(const char* s, const char* p);
    const char* MatchBackReference(const char* s, char digit);
    // The pattern byte at p, 0 at its end (as Lua's terminating zero).
    char PatternAt(const char* p) const { return p < patEnd_ ? *p : '\0'; }
    void Step(std::uint64_t n = 1)
    {
        steps_ += n;
        if (steps_ >= nextCheck_) {
            nextCheck_ = check_ != nullptr ? check_(checkContext_, steps_) : UINT64_MAX;
        }
    }

    const char* srcBegin_;
    const char* srcEnd_;
    const char* patBegin_;
    const char* patEnd_;
    int depth_ = MaxDepth;
    int level_ = 0;
    Capture capture_[MaxCaptures] = {};
    std::uint64_t steps_ = 0;
    std::uint64_t nextCheck_ = UINT64_MAX;
    StepCheck check_ = nullptr;
    void* checkContext_ = nullptr;
};

} // namespace qvx::app
