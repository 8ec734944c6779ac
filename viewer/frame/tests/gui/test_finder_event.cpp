/*
 * Checks that finder events posted from a worker thread are queued and later handled with their
 * payload intact. A Sink stands in for the frame: it binds the three event types and keeps a copy
 * of what each event carried. The test joins the worker first and runs the event loop afterwards,
 * so posting and handling are observed as two separate steps.
 */
#include "viewer/frame/gui/wxFinderEvent.h"

#include "libqvxcommon/testing/EventMaker.h"
#include "libqvxcommon/testing/GuiTest.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

using namespace qvx::app;
using qvx::common::LogEvent;

namespace {

// Collects what reaches the frame's handler.
class Sink : public wxEvtHandler {
public:
    Sink()
    {
        for (wxEventType type : {wxEVT_FINDER_PROGRESS, wxEVT_FINDER_FOUND, wxEVT_FINDER_FINISHED})
            Bind(wxEventTypeTag<wxFinderEvent>(type), &Sink::OnFinder, this);
    }
    struct Seen {
        wxEventType type;
        int percent;
        LogEvent event;
        long search;
    };
    std::vector<Seen> seen;

private:
    void OnFinder(wxFinderEvent& e)
    {
        seen.push_back({e.GetEventType(), e.GetPercent(), e.GetEvent(), e.GetExtraLong()});
    }
};

TEST(FinderEvent, QueuedFromAnotherThreadItArrivesWithTheWholeEvent)
{
    Sink frame;
    LogEvent match = qvx::testsupport::MakeEvent(1, 123456789, 0x141, 0x5A, 0xF0, 4000000000u, 2);
    std::thread finder([&] {
        FinderPoster post(&frame, 42);
        post.Progress(7);
        post.Found(match);
        post.Finished();
    });
    finder.join();
    // The join has ended all three posts and no event loop has run since, so an entry here could
    // only come from a direct call.
    EXPECT_TRUE(frame.seen.empty()) << "queued, not handled on the posting thread";
    ASSERT_TRUE(qvx::guitest::WaitUntil([&] { return frame.seen.size() == 3; }));
    EXPECT_EQ(frame.seen[0].type, wxEVT_FINDER_PROGRESS);
    EXPECT_EQ(frame.seen[0].percent, 7);
    EXPECT_EQ(frame.seen[1].type, wxEVT_FINDER_FOUND);
    // The bytes are compared instead of single fields, so a field lost or changed on the way shows
    // up.
    EXPECT_EQ(std::memcmp(&frame.seen[1].event, &match, sizeof match), 0);
    EXPECT_EQ(frame.seen[2].type, wxEVT_FINDER_FINISHED);
    for (const Sink::Seen& seen : frame.seen)
        EXPECT_EQ(seen.search, 42) << "each names its search";

    // The class registry knows it by its own name; its default is the null type.
    wxObject* made = wxCreateDynamicObject("wxFinderEvent");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(static_cast<wxFinderEvent*>(made)->GetEventType(), wxEVT_NULL);
    delete made;
}

} // namespace
