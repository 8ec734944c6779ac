/*
 * Searches a shared record of log events for the first match and reports through a callback. Run
 * starts a thread on Entry, which copies the record out block by block, drops events outside the
 * view in Passes and hands the rest to Match. Match answers 1, 0 or -1, and Entry uses that to
 * track where the current attempt began and where to resume. The settings, start_ and the match
 * state are plain members, so they must be set before Run and left alone until Join; stop_ and
 * running_ are atomic and may be used from other threads meanwhile.
 */
#include "views/data/core/DataFinder.h"

#include "libqvxcommon/ipc/SharedException.h"
#include "views/data/core/Progress.h"

#include <limits>
#include <stdexcept>
#include <vector>

#include <wx/intl.h>
#include <wx/string.h>

namespace qvx::app::dataview {

namespace {

constexpr std::uint32_t kBlockEvents = 32768; // 768 KiB

} // namespace

using qvx::common::EventDataA;
using qvx::common::EventDataB;
using qvx::common::EventGap;
using qvx::common::EventNone;
using qvx::common::LogEvent;

QvxFinder::QvxFinder(const EventArray& frameEvents, int job, Post post)
    : events_(frameEvents), job_(job), post_(std::move(post))
{
}

QvxFinder::~QvxFinder()
{
    // The thread works on this object's members, so it has to end before they are destroyed;
    // destroying a joinable std::thread would also terminate the program.
    RequestStop();
    Join();
}

void QvxFinder::SetViewFilter(int view)
{
    view_ = view == 0 || view == 1 ? view : 2;
}

bool QvxFinder::SetPatternSearch(std::string_view patternBytes)
{
    search_ = Search::Pattern;
    return pattern_.Compile(patternBytes) != nullptr;
}

bool QvxFinder::SetErrorSearch(int flags)
{
    search_ = Search::Errors;
    errorFlags_ = flags;
    return true;
}

bool QvxFinder::SetDelaySearch(const DelaySettings& settings)
{
    search_ = Search::Delay;
    delay_ = settings;
    return true;
}

void QvxFinder::Run()
{
    // The thread stays joinable after its search has ended, so a second Run does nothing until
    // Join was called.
    if (thread_.joinable())
        return;
    // Set before the thread starts: a short search could otherwise store false first and leave the
    // flag true for good.
    running_.store(true, std::memory_order_release);
    thread_ = std::thread([this] { Entry(); });
}

void QvxFinder::Join()
{
    if (thread_.joinable())
        thread_.join();
}

bool QvxFinder::Passes(const LogEvent& event) const
{
    const std::uint8_t type = event.Type();
    if (type == EventGap)
        return true;
    switch (view_) {
        case 0: return type == EventDataA;
        case 1: return type == EventDataB;
        default: return type == EventDataA || type == EventDataB;
    }
}

int QvxFinder::MatchDelay(const LogEvent& event)
{
    if (!previous_.IsValid()) {
        previous_ = event;
        return 0;
    }
    const std::uint64_t d = event.Timestamp() - previous_.Timestamp();
    // With both set, minimum 100 and maximum 200 accept 100 to 199. With both off, minimum 200 and
    // maximum 100 accept 250 or 50 but not 150.
    const bool inBounds =
        delay_.both ? (delay_.minimum <= d && d < delay_.maximum) : (d >= delay_.minimum || d < delay_.maximum);
    bool ordered = true;
    if (delay_.order == 1)
        ordered = previous_.Type() == EventDataA && event.Type() == EventDataB;
    else if (delay_.order == 2)
        ordered = previous_.Type() == EventDataB && event.Type() == EventDataA;
    previous_ = event;
    if (inBounds && ordered) {
        found_ = event;
        return 1;
    }
    return 0;
}

int QvxFinder::Match(const LogEvent& event)
{
    switch (search_) {
        case Search::Pattern: {
            const int answer = pattern_.Feed(event.Data());
            if (answer == 1)
                found_ = candidate_;
            return answer;
        }
        case Search::Errors: {
            const unsigned error = event.Error();
            // Error codes are plain numbers while the flags are bits: a break is code 3 but flag
            // 4, so the two cannot simply be masked together.
            const bool hit = ((errorFlags_ & kFraming) && error == 1) || ((errorFlags_ & kParity) && error == 2) ||
                ((errorFlags_ & kBreak) && error == 3) || ((errorFlags_ & kGaps) && event.Type() == EventGap);
            if (!hit)
                return 0;
            found_ = event;
            return 1;
        }
        case Search::Delay: return MatchDelay(event);
        case Search::None: break;
    }
    return 0;
}

void QvxFinder::PostProgress(std::uint32_t index, std::uint32_t count)
{
    const int percent = ProgressPercent(index, count);
    progressCount_ = count;
    // Entry calls again once its index reaches this limit. At 100 percent the limit is the largest
    // index, which holds back further posts until a grown record brings a new count.
    nextProgressIndex_ = percent >= 100 ? std::numeric_limits<std::uint32_t>::max()
                                        : static_cast<std::uint32_t>(FirstDoneOfNextPercent(percent, count));
    if (percent == lastPercent_)
        return;
    lastPercent_ = percent;
    FinderMessage message;
    message.kind = FinderMessage::Kind::Progress;
    message.percent = percent;
    Send(std::move(message));
}

void QvxFinder::Send(FinderMessage message)
{
    message.job = job_;
    post_(message);
}

void QvxFinder::Entry()
{
    candidate_ = start_;
    previous_ = LogEvent();
    previous_.SetType(EventNone);
    found_ = LogEvent();
    pattern_.Rewind();
    lastPercent_ = -1;
    FinderMessage end;
    end.kind = FinderMessage::Kind::Finished;
    try {
        events_.Open();
    } catch (const qvx::ipc::SharedException& e) {
        end.error =
            wxString::Format(wxGetTranslation("The record cannot be searched: %s"), wxString::FromUTF8(e.what()))
                .utf8_string();
        Send(std::move(end));
        running_.store(false, std::memory_order_release);
        return;
    }
    // The record is read in blocks copied out of the array, never through its
    // mapped window: a copy reads the shared file at several times the speed
    // of touching its pages one by one (a page table entry each), and the
    // block is the search's one fixed buffer.
    std::vector<LogEvent> block(kBlockEvents);
    std::uint32_t blockFirst = 0;
    std::uint32_t blockCount = 0;
    bool fresh = true;
    bool found = false;
    std::uint32_t i = start_.Number();
    std::uint32_t count = events_.Count();
    PostProgress(i, count);
    try {
        for (;;) {
            if (i >= count) {
                // The record may have grown meanwhile: search on into it.
                count = events_.Count();
                if (i >= count)
                    break;
                PostProgress(i, count);
            }
            // The difference is unsigned: with blockFirst 32768 and i 32700 it wraps to
            // 4294967228, so the block is loaded again from i. The initial blockCount of 0 forces
            // the first load the same way.
            if (i - blockFirst >= blockCount) { // also when a restart went back before the block
                blockFirst = i;
                blockCount = events_.CopyOut(i, kBlockEvents, block.data());
            }
            const LogEvent event = block[i - blockFirst];
            if (Passes(event)) {
                const int answer = Match(event);
                if (answer == 1) {
                    found = true;
                    // A match on the attempt's first event has set no candidate_ of its own, so
                    // the pattern search would otherwise report an older event.
                    if (fresh)
                        found_ = event;
                    break;
                }
                if (answer == 0) {
                    if (fresh) {
                        fresh = false;
                        candidate_ = event;
                    }
                } else if (!fresh) {
                    // The pattern "AAB" on the values A A A B, started at index 0, breaks at index
                    // 2. i goes back to 0, the increment below makes it 1, and the match beginning
                    // there is found.
                    fresh = true;
                    // The broken attempt had begun earlier: go on at the
                    // event after its first one, so overlapping matches count.
                    if (pattern_.RestartNeeded() && candidate_.Number() < i)
                        i = candidate_.Number();
                }
            }
            if (i >= nextProgressIndex_)
                PostProgress(i, count);
            // A stop takes effect after the current event was examined, so a match on that event
            // is still reported as Found.
            if (stop_.load(std::memory_order_relaxed)) {
                end.stopped = true;
                break;
            }
            ++i;
        }
    } catch (const std::out_of_range&) {
        // The record was reset under the search: nothing more to search.
    }
    if (found) {
        FinderMessage message;
        message.kind = FinderMessage::Kind::Found;
        message.found = found_;
        Send(std::move(message));
    } else {
        Send(std::move(end));
    }
    // Cleared after the final message, so once IsRunning turns false the callback for it has
    // already returned.
    running_.store(false, std::memory_order_release);
}

} // namespace qvx::app::dataview
