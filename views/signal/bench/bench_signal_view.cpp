// The signal view at scale: the real frame, in this process (run it under
// xvfb-run -a), over a record that the viewers' test server publishes from a
// child process, so that this process's memory is the view's alone. The
// record grows to 1 M events while the view follows its end; then the bench
// drives what a user does (fit-all, scrolling by the scroll bar and the keys,
// a zoom in at the end) and gotos that the server publishes; then the record
// grows to its full size (default 178,956,970 events: a 4 GiB record file)
// and the same again. For each stage it reports
//   - the longest update cycle (the frame's cycle on the idle event: its
//     hooks, the picture's steps and the drawing of the back buffer),
//   - the longest single handler the event loop ran (the bench's user actions,
//     paints and timers included): what a user feels as a stall,
//   - for each kind of action the median and longest time until its picture
//     was whole (a new picture is built over cycles; the old one stays),
//   - the peak resident memory and the peak of the process's own memory (the
//     record's mapped windows left out).
//
//   qvxsignal_bench_view [events, default 178956970]
//   QVX_BENCH_FOLDER  the record's folder (default: the temporary folder; a full
//                     record is 4 GiB, so /dev/shm or a disk with room)
//   QVX_BENCH_OUTPUT  a folder for a picture of the canvas after each stage
#include "libqvxcommon/files/FilePaths.h"
#include "libqvxcommon/benchsupport/ProcessUsage.h"
#include "libqvxcommon/benchsupport/RecordMix.h"
#include "viewer/frame/core/ViewCommandLine.h"
#include "viewer/frame/core/ViewStartup.h"
#include "viewer/frame/gui/QvxToolbar.h"
#include "viewer/frame/testing/TestServer.h"
#include "views/signal/core/SignalOptions.h"
#include "views/signal/gui/AppFrame.h"
#include "views/signal/gui/wxSignals.h"

#include <wx/app.h>
#include <wx/cmdline.h>
#include <wx/evtloop.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/scrolbar.h>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

using namespace qvx::app::signal;
using Clock = std::chrono::steady_clock;

namespace {

constexpr std::uint64_t kStepNs = 250; // 4 million events a second
constexpr std::uint32_t kGrowChunk = 20000; // one 5 ms tick of such a line

double Ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// The child: the test server over the record, appending and publishing what
// the parent asks for, one line a command ("grow N", "goto NS", "quit");
// every command is answered by one line.
int RunFixture(int commands, int replies, std::uint32_t capacity, const std::string& folder)
{
    qvx::testing::TestServerOptions options;
    options.capacity = capacity;
    options.folder = folder;
    qvx::testing::TestServer server(options);
    qvx::bench::RecordGenerator generator(qvx::bench::RecordMix{45, 45, 10, kStepNs});
    FILE* in = fdopen(commands, "r");
    FILE* out = fdopen(replies, "w");
    std::fprintf(out, "ready\n");
    std::fflush(out);
    char line[128];
    while (std::fgets(line, sizeof line, in) != nullptr) {
        unsigned long long value = 0;
        if (std::sscanf(line, "grow %llu", &value) == 1) {
            const auto until = static_cast<std::uint32_t>(std::min<unsigned long long>(value, capacity));
            while (server.Events().Count() < until) {
                const std::uint32_t stop = std::min(until, server.Events().Count() + kGrowChunk);
                while (server.Events().Count() < stop)
                    server.Append(generator.Next());
            }
            std::fprintf(out, "%u\n", server.Events().Count());
        } else if (std::sscanf(line, "goto %llu", &value) == 1) {
            server.PublishGoto(static_cast<std::int64_t>(value));
            std::fprintf(out, "ok\n");
        } else {
            break;
        }
        std::fflush(out);
    }
    return 0;
}

// The frame with its update cycle timed.
class TimedFrame : public AppFrame {
public:
    using AppFrame::AppFrame;

    void UpdateCycle() override
    {
        const auto begin = Clock::now();
        const double cpuBegin = qvx::bench::ThreadProcessorMs();
        AppFrame::UpdateCycle();
        longest_ = std::max(longest_, Clock::now() - begin);
        longestCpuMs_ = std::max(longestCpuMs_, qvx::bench::ThreadProcessorMs() - cpuBegin);
    }
    Clock::duration TakeLongestCycle() { return std::exchange(longest_, Clock::duration{}); }
    // The same cycle's processor time: on a loaded machine the wall time
    // includes the time the process waited for a processor.
    double TakeLongestCycleCpuMs() { return std::exchange(longestCpuMs_, 0.0); }

private:
    Clock::duration longest_{};
    double longestCpuMs_ = 0.0;
};

class Bench {
public:
    Bench(pid_t fixture, int commands, int replies)
        : fixture_(fixture), commands_(fdopen(commands, "w")), replies_(replies)
    {
    }

    bool Start()
    {
        if (ReadReply(std::chrono::seconds(60)) != "ready")
            return false;
        std::vector<std::wstring> words = {L"qvx_signal", L"-x", std::to_wstring(fixture_), L"-s", L"1"};
        std::vector<wxChar*> argv;
        for (std::wstring& w : words)
            argv.push_back(w.data());
        wxCmdLineParser parser(static_cast<int>(argv.size()), argv.data());
        qvx::app::AddSharedViewOptions(parser);
        AddSignalOptions(parser);
        parser.Parse(false);
        StoreSignalOptions(parser, startup_.arguments);
        startup_.serverPid = static_cast<std::int32_t>(fixture_);
        frame_ = new TimedFrame(&startup_, " QVX Duvaru Rudered", wxPoint(0, 0), wxSize(1280, 800));
        frame_->Show();
        wxTheApp->SetTopWindow(frame_);
        Pump(std::chrono::seconds(2));
        return true;
    }

    void Stop()
    {
        if (frame_ != nullptr) {
            wxTheApp->SetTopWindow(nullptr);
            frame_->Destroy();
            Pump(std::chrono::milliseconds(200));
        }
        Command("quit");
    }

    // The record grows to `events` while the view follows its end.
    bool Grow(std::uint32_t events)
    {
        SetSyncMode(1);
        Command("grow " + std::to_string(events));
        const auto begin = Clock::now();
        std::string reply;
        while ((reply = ReadReply(std::chrono::milliseconds(0))).empty())
            Pump(std::chrono::milliseconds(20));
        std::printf("grown to %s events in %.1f s\n", reply.c_str(),
                    std::chrono::duration<double>(Clock::now() - begin).count());
        WaitWhole(std::chrono::seconds(120));
        Report("following the growth");
        return std::strtoul(reply.c_str(), nullptr, 10) == events;
    }

    void DriveAll()
    {
        SetSyncMode(0);
        Act("fit-all", [&] { Menu(AppFrame::kViewTotal); });
        for (int i = 0; i < 6; ++i)
            Act("zoom in", [&] { Menu(AppFrame::kZoomIn); });
        auto* bar = wxDynamicCast(frame_->FindWindow(AppFrame::kScrollBar), wxScrollBar);
        for (int i = 0; i < 20; ++i) {
            const int range = std::max(1, bar->GetRange() - bar->GetThumbSize());
            const int position = static_cast<int>(random_() % static_cast<unsigned>(range));
            Act("scroll bar", [&] {
                bar->SetThumbPosition(position);
                wxScrollEvent event(wxEVT_SCROLL_THUMBTRACK, AppFrame::kScrollBar, position, wxHORIZONTAL);
                event.SetEventObject(bar);
                bar->HandleWindowEvent(event);
            });
        }
        for (int i = 0; i < 20; ++i)
            Act("scroll key", [&] { Key(WXK_RIGHT, i % 2 == 0 ? wxMOD_SHIFT : wxMOD_NONE); });
        Act("fit-all", [&] { Menu(AppFrame::kViewTotal); });
        Act("end key", [&] { Key(WXK_END, wxMOD_NONE); });
        for (int i = 0; i < 12; ++i)
            Act("zoom in at the end", [&] { Menu(AppFrame::kZoomIn); });
        Act("fit-all", [&] { Menu(AppFrame::kViewTotal); });

        SetSyncMode(2);
        const auto end = static_cast<std::uint64_t>((*frame_->Info())->GetLastEventTime());
        for (int i = 0; i < 10; ++i) {
            const std::uint64_t ns = random_() % std::max<std::uint64_t>(end, 1);
            const std::int64_t before = frame_->Viewport().SyncPosition();
            Act(
                "goto",
                [&] {
                    Command("goto " + std::to_string(ns));
                    ReadReply(std::chrono::seconds(10));
                },
                [&] { return frame_->Viewport().SyncPosition() != before; });
        }
        Report("driven");
        // One redraw of the canvas (the back buffer; the paint copies it later).
        std::vector<double> redraws;
        for (int i = 0; i < 15; ++i) {
            const auto begin = Clock::now();
            frame_->Canvas()->Redraw();
            redraws.push_back(Ms(Clock::now() - begin));
            Pump(std::chrono::milliseconds(20));
        }
        std::sort(redraws.begin(), redraws.end());
        std::printf("    one redraw of the canvas: median %.2f ms, longest %.2f ms\n", redraws[redraws.size() / 2],
                    redraws.back());
    }

    void SaveCanvas(const char* name) const
    {
        const char* folder = std::getenv("QVX_BENCH_OUTPUT");
        if (folder == nullptr)
            return;
        frame_->Canvas()->BackBuffer().ConvertToImage().SaveFile(
            wxString::Format("%s/signal-view-%s.png", folder, name), wxBITMAP_TYPE_PNG);
    }

private:
    void Menu(int id)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(frame_);
        frame_->HandleWindowEvent(event);
    }

    void Key(int code, int modifiers)
    {
        wxKeyEvent event(wxEVT_KEY_DOWN);
        event.m_keyCode = code;
        event.SetShiftDown((modifiers & wxMOD_SHIFT) != 0);
        event.SetEventObject(frame_);
        frame_->HandleWindowEvent(event);
    }

    void SetSyncMode(int mode)
    {
        qvx::app::wxQvxToolbarEvent event(qvx::app::wxEVT_TOOLBAR_SYNC);
        event.syncNumber = mode;
        event.SetEventObject(frame_);
        frame_->HandleWindowEvent(event);
        Pump(std::chrono::milliseconds(50));
    }

    // The action as one handler of the loop, then the loop until its picture is
    // whole (and, when given, until `arrived` holds: a goto comes by the server).
    void Act(const std::string& name, const std::function<void()>& action,
             const std::function<bool()>& arrived = nullptr)
    {
        const auto begin = Clock::now();
        action();
        longestHandler_ = std::max(longestHandler_, Clock::now() - begin);
        if (arrived)
            Pump(std::chrono::seconds(30), arrived);
        WaitWhole(std::chrono::seconds(120));
        actions_[name].push_back(Clock::now() - begin);
        Pump(std::chrono::milliseconds(10));
    }

    void WaitWhole(Clock::duration timeout)
    {
        Pump(timeout, [&] { return !frame_->IsBuildingPicture(); });
    }

    // Runs the event loop as the toolkit's own loop does (events, then idle),
    // timing each handler; `done` ends it early.
    void Pump(Clock::duration d, const std::function<bool()>& done = nullptr)
    {
        wxEventLoopBase* loop = wxEventLoopBase::GetActive();
        const auto end = Clock::now() + d;
        auto nextSample = Clock::now();
        while (Clock::now() < end && !(done && done())) {
            const auto begin = Clock::now();
            bool busy = true;
            if (loop->Pending())
                loop->Dispatch();
            else {
                wxTheApp->ProcessPendingEvents();
                busy = loop->ProcessIdle();
            }
            const auto now = Clock::now();
            longestHandler_ = std::max(longestHandler_, now - begin);
            if (now >= nextSample) {
                own_.Sample();
                nextSample = now + std::chrono::milliseconds(20);
            }
            if (!busy)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    void Report(const char* stage)
    {
        own_.Sample();
        std::printf("%-22s at %9u events: longest update cycle %7.2f ms (processor %7.2f ms), longest handler "
                    "%7.2f ms, peak resident %ld KiB, own peak %ld KiB\n",
                    stage, frame_->Events()->Count(), Ms(frame_->TakeLongestCycle()), frame_->TakeLongestCycleCpuMs(),
                    Ms(longestHandler_), qvx::bench::ReadProcessMemory().peakKiB, own_.KiB());
        for (auto& [name, times] : actions_) {
            std::sort(times.begin(), times.end());
            std::printf("    %-20s %3zu times: picture whole after median %8.2f ms, longest %8.2f ms\n", name.c_str(),
                        times.size(), Ms(times[times.size() / 2]), Ms(times.back()));
        }
        std::fflush(stdout);
        actions_.clear();
        longestHandler_ = {};
    }

    void Command(const std::string& text)
    {
        std::fprintf(commands_, "%s\n", text.c_str());
        std::fflush(commands_);
    }

    // One line from the fixture, empty when none came in the time.
    std::string ReadReply(Clock::duration timeout)
    {
        pollfd p{replies_, POLLIN, 0};
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(timeout).count();
        std::string line;
        if (poll(&p, 1, static_cast<int>(ms)) <= 0)
            return line;
        char c = 0;
        while (read(replies_, &c, 1) == 1 && c != '\n')
            line += c;
        return line;
    }

    pid_t fixture_;
    FILE* commands_;
    int replies_;
    qvx::app::ViewStartup startup_;
    TimedFrame* frame_ = nullptr;
    std::mt19937_64 random_{7};
    Clock::duration longestHandler_{};
    qvx::bench::AnonymousPeak own_;
    std::map<std::string, std::vector<Clock::duration>> actions_;
};

class BenchApp : public wxApp {
public:
    bool OnInit() override
    {
        delete wxLog::SetActiveTarget(new wxLogStderr);
        wxInitAllImageHandlers();
        return true;
    }
};

} // namespace

int main(int argc, char** argv)
{
    const auto total = static_cast<std::uint32_t>(argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 178956970ul);
    const char* base = std::getenv("QVX_BENCH_FOLDER");
    const std::string folder =
        std::string(base != nullptr ? base : qvx::common::GetTempFolder().utf8_string().c_str()) +
        "/qvx-bench-signal-view-" + std::to_string(getpid());
    std::filesystem::create_directories(folder);

    // The fixture starts before the toolkit, so the child holds none of it.
    int toChild[2], fromChild[2];
    if (pipe(toChild) != 0 || pipe(fromChild) != 0)
        return 1;
    const pid_t child = fork();
    if (child == 0) {
        close(toChild[1]);
        close(fromChild[0]);
        _exit(RunFixture(toChild[0], fromChild[1], total, folder));
    }
    close(toChild[0]);
    close(fromChild[1]);

    int result = 1;
    wxApp::SetInstance(new BenchApp);
    if (!wxEntryStart(argc, argv)) {
        std::fprintf(stderr, "cannot start the toolkit (no display? run under xvfb-run -a)\n");
    } else if (wxTheApp->CallOnInit()) {
        wxEventLoopGuarantor loop;
        Bench bench(child, toChild[1], fromChild[0]);
        if (bench.Start()) {
            const std::uint32_t first = std::min<std::uint32_t>(total, 1000000);
            bool grown = bench.Grow(first);
            bench.DriveAll();
            bench.SaveCanvas("1M");
            if (grown && total > first) {
                grown = bench.Grow(total);
                bench.DriveAll();
                bench.SaveCanvas("full");
            }
            result = grown ? 0 : 1;
        } else {
            std::fprintf(stderr, "the fixture did not start\n");
        }
        bench.Stop();
        wxTheApp->OnExit();
    }
    wxEntryCleanup();
    int status = 0;
    waitpid(child, &status, 0);
    std::filesystem::remove_all(folder);
    return result;
}
