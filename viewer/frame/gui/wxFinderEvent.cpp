/*
 * Each report becomes a heap event that Post stamps with the search number and puts in the
 * target's queue.
 */
#include "viewer/frame/gui/wxFinderEvent.h"

namespace qvx::app {

wxIMPLEMENT_DYNAMIC_CLASS(wxFinderEvent, wxCommandEvent);
wxDEFINE_EVENT(wxEVT_FINDER_PROGRESS, wxFinderEvent);
wxDEFINE_EVENT(wxEVT_FINDER_FOUND, wxFinderEvent);
wxDEFINE_EVENT(wxEVT_FINDER_FINISHED, wxFinderEvent);

void FinderPoster::Post(wxFinderEvent* event) const
{
    event->SetExtraLong(search_);
    // wxQueueEvent takes ownership, so the event must not be used or deleted after this call.
    wxQueueEvent(target_, event);
}

void FinderPoster::Progress(int percent)
{
    auto* event = new wxFinderEvent(wxEVT_FINDER_PROGRESS);
    event->SetInt(percent);
    Post(event);
}

void FinderPoster::Found(const qvx::common::LogEvent& found)
{
    auto* event = new wxFinderEvent(wxEVT_FINDER_FOUND);
    event->SetEvent(found);
    Post(event);
}

void FinderPoster::Finished()
{
    Post(new wxFinderEvent(wxEVT_FINDER_FINISHED));
}

} // namespace qvx::app
