// How soon a view shows the newest event: the real frame and its update
// cycle in this process (run it under a display: scripts/with-display.sh),
// over the viewers' test server, which a thread of this program fills at the
// pace of a line. The view repaints a window from OnNewEvents, as the views
// do; its paint handler notes which events it showed. For every event the
// time from its append to the end of the first paint that showed it, and how
// often the view was told of new events and painted, are printed.
//
//   qvxframe_bench_latency [seconds, default 10] [events a second, default 3500]
#include "viewer/frame/core/ViewStartup.h"
#include "viewer/frame/gui/QvxFrame.h"
#include "viewer/frame/testing/TestServer.h"

#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/evtloop.h>
#include <wx/init.h>
#include <wx/timer.h>
#include <wx/window.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using qvx::common::LogEvent;

double Ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// The newest count a paint showed, and when the paint ended.
struct Paint {
    std::uint32_t shown;
    Clock::time_point at;
};

class LatencyFrame : public qvx::app::QvxFrame {
public:
    explicit LatencyFrame(qvx::app::ViewStartup* startup)
        : QvxFrame(nullptr, wxID_ANY, startup, "latency", wxPoint(40, 40), wxSize(400, 200))
    {
        if (!IsAttached())
            return;
        canvas_ = new wxWindow(this, wxID_ANY);
        canvas_->SetBackgroundStyle(wxBG_STYLE_PAINT);
        canvas_->Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
            wxPaintDC dc(canvas_);
            dc.SetBackground(*wxWHITE_BRUSH);
            dc.Clear();
            dc.DrawText(wxString::Format("%u events", toShow_), 10, 10);
            paints.push_back({toShow_, Clock::now()});
        });
        SetReady();
    }

    void OnNewEvents() override
    {
        ++newEventCalls;
        toShow_ = Events()->Count();
        canvas_->Refresh(false);
    }
    void OnSyncSelection(const LogEvent&, const LogEvent&) override {}

    int newEventCalls = 0;
    std::vector<Paint> paints;

private:
    wxWindow* canvas_ = nullptr;
    std::uint32_t toShow_ = 0;
};

class BenchApp : public wxApp {
public:
    bool OnInit() override { return true; }
};

int Run(double seconds, double rate);

} // namespace

int main(int argc, char** argv)
{
    const double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
    const double rate = argc > 2 ? std::atof(argv[2]) : 3500.0;
    wxApp::SetInstance(new BenchApp);
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) {
        std::fprintf(stderr, "cannot start the toolkit (no display? run under scripts/with-display.sh)\n");
        return 2;
    }
    wxTheApp->SetAppName("qvxframe_bench_latency");
    const int result = Run(seconds, rate);
    wxTheApp->OnExit();
    wxEntryCleanup();
    return result;
}

namespace {

int Run(double seconds, double rate)
{
    qvx::testing::TestServerOptions options;
    options.listen = false;
    options.capacity = static_cast<std::uint32_t>(seconds * rate) + 1000;
    qvx::testing::TestServer server(options);
    qvx::app::ViewStartup startup;
    startup.serverPid = server.Pid();
    auto* frame = new LatencyFrame(&startup);
    frame->Show();

    // The line: events at an even pace, each append's time kept by its index.
    const std::uint32_t total = static_cast<std::uint32_t>(seconds * rate);
    std::vector<Clock::time_point> appended(total);
    std::atomic<bool> done{false};
    wxEventLoop loop;
    wxEventLoopActivator active(&loop);
    // The window is up before the line starts.
    for (auto until = Clock::now() + std::chrono::seconds(1); Clock::now() < until;)
        loop.Dispatch(), wxTheApp->ProcessIdle();
    const std::size_t paintsBefore = frame->paints.size();
    const int callsBefore = frame->newEventCalls;
    std::thread line([&] {
        const auto start = Clock::now();
        for (std::uint32_t i = 0; i < total; ++i) {
            std::this_thread::sleep_until(
                start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(i / rate)));
            appended[i] = Clock::now();
            server.AppendData(static_cast<int>(i & 1), static_cast<std::uint16_t>(i & 0xFF), i * 1000ull);
        }
        done = true;
    });
    wxTimer stop;
    stop.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (done)
            loop.Exit();
    });
    stop.Start(100);
    const auto began = Clock::now();
    loop.Run();
    line.join();
    const double ran = std::chrono::duration<double>(Clock::now() - began).count();

    // For each event, the first paint that showed it.
    std::vector<double> latency;
    latency.reserve(total);
    std::size_t p = paintsBefore;
    for (std::uint32_t i = 0; i < total; ++i) {
        while (p < frame->paints.size() && frame->paints[p].shown <= i)
            ++p;
        if (p == frame->paints.size())
            break;
        latency.push_back(Ms(frame->paints[p].at - appended[i]));
    }
    std::sort(latency.begin(), latency.end());
    auto at = [&](double q) {
        return latency.empty() ? 0.0 : latency[static_cast<std::size_t>(q * (latency.size() - 1))];
    };
    std::printf("events          %u at %.0f a second over %.1f s\n", total, rate, ran);
    std::printf("OnNewEvents     %.1f a second\n", (frame->newEventCalls - callsBefore) / ran);
    std::printf("paints          %.1f a second\n", (frame->paints.size() - paintsBefore) / ran);
    std::printf("event to screen median %.1f ms, 99 %% %.1f ms, longest %.1f ms (%zu events shown)\n", at(0.5),
                at(0.99), latency.empty() ? 0.0 : latency.back(), latency.size());
    frame->Destroy();
    wxTheApp->ProcessIdle();
    return 0;
}

} // namespace
