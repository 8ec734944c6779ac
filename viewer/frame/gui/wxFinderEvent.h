#pragma once

#include "libqvxcommon/core/LogEvent.h"
#include "viewer/frame/core/FinderReport.h"

#include <wx/event.h>

namespace qvx::app {

// What a view's search thread tells its frame, queued across threads: the
// searched share in percent (the command integer), the event that completed
// the search, or the end of a search without a match. Copies carry the whole
// event, so a queued clone outlives the thread that posted it. The event and
// the data view report their searches with these same three types.
class wxFinderEvent : public wxCommandEvent {
public:
    explicit wxFinderEvent(wxEventType type = wxEVT_NULL) : wxCommandEvent(type, 0) {}
    wxEvent* Clone() const override { return new wxFinderEvent(*this); }

    void SetEvent(const qvx::common::LogEvent& event) { event_ = event; }
    const qvx::common::LogEvent& GetEvent() const { return event_; }
    // Of a progress event: 0..100.
    int GetPercent() const { return GetInt(); }

private:
    qvx::common::LogEvent event_{};

    wxDECLARE_DYNAMIC_CLASS(wxFinderEvent);
};

// The searched share changed (whole percent in the integer).
wxDECLARE_EVENT(wxEVT_FINDER_PROGRESS, wxFinderEvent);
// An event completed the search (GetEvent; its number is its index).
wxDECLARE_EVENT(wxEVT_FINDER_FOUND, wxFinderEvent);
// The search ended without a match (end of the record, stopped, nothing to search).
wxDECLARE_EVENT(wxEVT_FINDER_FINISHED, wxFinderEvent);

// A search's reports as finder events for the frame, given to the thread when
// it is made and never looked up from the thread. Each report queues a new
// event (wxQueueEvent), which is safe from any thread while the target lives;
// the frame joins its thread before it goes. Every event carries the search's
// number in its extra long field, so a frame tells a search it gave up (a
// record reset) from the one it runs now.
class FinderPoster : public FinderReport {
public:
    explicit FinderPoster(wxEvtHandler* target, long search = 0) : target_(target), search_(search) {}

    void Progress(int percent) override;
    void Found(const qvx::common::LogEvent& event) override;
    void Finished() override;

private:
    void Post(wxFinderEvent* event) const;

    wxEvtHandler* target_;
    long search_;
};

} // namespace qvx::app
