// The frame's side of the search: the find dialog's commands, the finder on
// its own thread (one at a time, beside a save or export job) and what it
// finds.
#include "viewer/frame/core/EventNavigator.h"
#include "viewer/frame/gui/QvxToolbar.h"
#include "viewer/frame/gui/wxFinderEvent.h"
#include "views/data/app/AppFrame.h"
#include "views/data/app/DataViewMenus.h"
#include "views/data/app/FindExDialog.h"
#include "views/data/core/PatternMessages.h"
#include "views/data/core/Progress.h"
#include "views/data/core/SearchInput.h"
#include "views/data/core/ViewBytes.h"

#include <wx/intl.h>
#include <wx/msgdlg.h>

#include <algorithm>

namespace qvx::app::dataview {

using qvx::common::EventGap;
using qvx::common::LogEvent;

namespace {

// A page other than the pattern or delay page counts as the error search, the same default that
// StartFinder takes, so searching on goes by the kind the page would start.
QvxFinder::Search SearchOfPage(int page)
{
    switch (page) {
        case FindExDialog::kPatternPage: return QvxFinder::Search::Pattern;
        case FindExDialog::kDelayPage: return QvxFinder::Search::Delay;
        default: return QvxFinder::Search::Errors;
    }
}

} // namespace

// The find tool is enabled last, once the dialog and the handlers of its commands and of the
// finder's messages are in place.
void AppFrame::CreateFindDialog()
{
    findDialog_ = new FindExDialog(this, view_);
    Bind(wxEVT_MENU, &AppFrame::OnOpenFindDialog, this, kFind);
    Bind(wxEVT_MENU, &AppFrame::OnFindDialogClosed, this, FindExDialog::kClosed);
    Bind(wxEVT_MENU, &AppFrame::OnFindFromStart, this, FindExDialog::kFindFromStart);
    Bind(wxEVT_MENU, &AppFrame::OnFindNext, this, FindExDialog::kFindNext);
    // One handler takes the whole id range from kStepNext to kStepPrevious: it needs no direction,
    // as it goes to whatever match the dialog then holds as current.
    Bind(wxEVT_MENU, &AppFrame::OnFindStep, this, FindExDialog::kStepNext, FindExDialog::kStepPrevious);
    Bind(wxEVT_MENU, &AppFrame::OnFindAbort, this, FindExDialog::kFindAbort);
    Bind(wxEVT_FINDER_PROGRESS, &AppFrame::OnFinderProgress, this);
    Bind(wxEVT_FINDER_FOUND, &AppFrame::OnFinderFound, this);
    Bind(wxEVT_FINDER_FINISHED, &AppFrame::OnFinderFinished, this);
    toolbar_->EnableTool(kFind, true);
}

// The returned function may run on the finder's thread, so it touches no window: it packs the
// message into an event, and wxQueueEvent takes the event over and has it handled on the frame's
// thread. The job number travels along so that IsCurrentFinder can tell whose message it is.
QvxFinder::Post AppFrame::FinderPoster()
{
    // As the jobs: queued to this frame, which joins the finder before it goes.
    wxEvtHandler* frame = this;
    return [frame](const FinderMessage& message) {
        const wxEventType type = message.kind == FinderMessage::Kind::Progress ? wxEVT_FINDER_PROGRESS
            : message.kind == FinderMessage::Kind::Found                       ? wxEVT_FINDER_FOUND
                                                                               : wxEVT_FINDER_FINISHED;
        auto* event = new wxFinderEvent(type);
        event->SetInt(message.percent);
        event->SetEvent(message.found);
        event->SetExtraLong(message.job);
        event->SetString(wxString::FromUTF8(message.error));
        wxQueueEvent(frame, event);
    };
}

void AppFrame::OnOpenFindDialog(wxCommandEvent&)
{
    findDialog_->SetViewMode(view_);
    findDialog_->Show();
    findDialog_->Raise();
    findDialog_->FocusEntry();
    toolbar_->EnableTool(kFind, false);
}

void AppFrame::OnFindDialogClosed(wxCommandEvent&)
{
    toolbar_->EnableTool(kFind, true);
}

void AppFrame::OnFindFromStart(wxCommandEvent&)
{
    StartFinder(StartSearchAt(findDialog_->IsFromCursor(), GetCursorEvent()));
}

void AppFrame::OnFindNext(wxCommandEvent&)
{
    // Searching on never starts at the cursor: it sits on the last match.
    LogEvent last;
    // Without an earlier match there is nothing to search on from, and no finder starts.
    if (findDialog_->GetLastMatch(last))
        StartFinder(SearchOnAfter(last, SearchOfPage(findDialog_->GetPage())));
}

// Ends a running finder first, then sets up a new one from the dialog's page and runs it. Each
// finder gets the next job number, so messages its predecessor left in the queue no longer match.
void AppFrame::StartFinder(const LogEvent& start)
{
    StopFinder();
    auto finder = std::make_unique<QvxFinder>(*Events(), nextSearch_++, FinderPoster());
    finder->SetViewFilter(view_);
    switch (findDialog_->GetPage()) {
        case FindExDialog::kPatternPage: {
            wxString text;
            findDialog_->GetPattern(text);
            const auto bytes = PatternBytes(text);
            // A text that gives no bytes, or bytes the finder refuses, ends here: the new finder
            // was never run and goes with its local pointer, while finder_ stays empty.
            if (!bytes || !finder->SetPatternSearch(*bytes)) {
                findDialog_->MarkPatternError(true);
                findDialog_->SetMessage(DescribePatternError(text));
                return;
            }
            findDialog_->MarkPatternError(false);
            break;
        }
        case FindExDialog::kDelayPage: {
            DelaySettings delay;
            findDialog_->GetDelaySettings(delay);
            finder->SetDelaySearch(delay);
            break;
        }
        default: {
            int flags = 0;
            findDialog_->GetErrorFlags(flags);
            finder->SetErrorSearch(flags);
            break;
        }
    }
    findDialog_->SetMessage(wxEmptyString);
    // An abort of an earlier search must not silence this one's not-found text.
    findAborted_ = false;
    findDialog_->SetSearching(true);
    // The filter, the search and the start event are all set before Run.
    finder->SetStartEvent(start);
    finder_ = std::move(finder);
    finder_->Run();
}

// Blocks until the finder's thread has ended, so the finder is never destroyed under it. With
// finder_ empty, messages still queued are dropped by IsCurrentFinder. Does nothing when no finder
// exists.
void AppFrame::StopFinder()
{
    if (!finder_)
        return;
    finder_->RequestStop();
    finder_->Join();
    finder_.reset();
}

// Messages are queued and can arrive after their finder has gone. If job 4 posted its progress
// just before job 5 replaced it, 4 differs from 5 and the message is ignored.
bool AppFrame::IsCurrentFinder(const wxFinderEvent& event) const
{
    return finder_ && event.GetExtraLong() == finder_->Job();
}

void AppFrame::OnFindStep(wxCommandEvent&)
{
    LogEvent match;
    if (!findDialog_->GetCurrentMatch(match))
        return;
    // Outside a search the bar shows where the match lies in the view.
    findDialog_->SetProgress(PositionPercent(match));
    GotoEvent(match);
}

void AppFrame::OnFindAbort(wxCommandEvent&)
{
    // Only a search that still runs: its end comes as its finished message.
    if (finder_) {
        // Tells OnFinderFinished to leave out the not-found text. The finder is not joined here,
        // so its finished message still counts as current and ends the search in the dialog.
        findAborted_ = true;
        finder_->RequestStop();
    }
}

void AppFrame::OnFinderProgress(wxFinderEvent& event)
{
    if (IsCurrentFinder(event))
        findDialog_->SetProgress(std::clamp(event.GetPercent(), 0, 100));
}

void AppFrame::OnFinderFound(wxFinderEvent& event)
{
    if (!IsCurrentFinder(event))
        return;
    // One match ends the search. A finished message of the same job that comes later finds finder_
    // empty and is ignored.
    StopFinder();
    // A gap marker is no match to show: the view's next event after it is.
    LogEvent found = event.GetEvent();
    EventNavigator navigator(Events(), view_);
    // The loop also ends when the view has no further event: found is then invalid, and no match
    // is added or shown.
    while (found.IsValid() && found.Type() == EventGap) {
        navigator.SetCurrent(found);
        found = navigator.FindNext();
    }
    if (found.IsValid()) {
        findDialog_->AddMatch(found);
        if (syncMode_ == kSyncAuto) {
            // The growing record would move the match off the screen.
            SetSyncMode(kSyncLock);
            toolbar_->SetModes(syncMode_, view_);
        }
        GotoEvent(found);
        PublishSync(found, EventNavigator::None(), false);
        findDialog_->SetProgress(PositionPercent(found));
    }
    findDialog_->SetSearching(false);
}

void AppFrame::OnFinderFinished(wxFinderEvent& event)
{
    if (!IsCurrentFinder(event))
        return;
    // The finder is gone before the message box below opens, whose own event loop can handle
    // further events.
    StopFinder();
    findDialog_->SetSearching(false);
    findDialog_->SetProgress(100);
    // An empty text means the search ended without an error: the message is cleared after an abort
    // and says otherwise that nothing was found.
    if (event.GetString().empty())
        findDialog_->SetMessage(findAborted_ ? wxString() : NotFoundText());
    else
        wxMessageBox(event.GetString(), _("Find data event"), wxOK | wxICON_ERROR | wxCENTRE, findDialog_);
}

// Counts in bytes of the current view, not in time or in all events, so the same event can give
// another percentage when the view changes.
int AppFrame::PositionPercent(const LogEvent& event) const
{
    return ProgressPercent(ViewBytesBefore(event, view_), GetViewCount());
}

} // namespace qvx::app::dataview
