// What the event list costs on the screen as it follows a record: the real
// report control with the event rows, in a shown window of this process (run
// it under scripts/with-display.sh), over a record that the viewers' test
// server publishes. Per kind of step it reports the median and the mean
// microseconds of the view's own work (the list's picture and its copy to the
// window, in processor time of the GUI thread) and how many rows each step
// rendered:
//   - a page of new rows (a fast line: every row of the page is new),
//   - one new row at the end in auto mode (a slow line),
//   - one new row below the page in lock mode (nothing on the screen changes),
//   - a whole redraw (a click, a new column width).
//
//   qvxeventview_bench_paint [steps, default 400]
#include "libqvxcommon/benchsupport/RecordMix.h"
#include "libqvxcommon/ipc/SharedNames.h"
#include "viewer/frame/testing/TestServer.h"
#include "views/event/report/EvReportCtrl.h"
#include "views/event/report/EvReportItemProvider.h"

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/sizer.h>
#include <wx/utils.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

using namespace qvx::app::eventview;
using Clock = std::chrono::steady_clock;

namespace {

constexpr std::uint32_t kRecord = 200000;

class BenchApp : public wxApp {
public:
    bool OnInit() override { return true; }
};

// Lets the window system catch up: pending events and paints, for a while.
void Settle(std::chrono::milliseconds time = std::chrono::milliseconds(300))
{
    const auto end = Clock::now() + time;
    while (Clock::now() < end) {
        while (wxTheApp->Pending())
            wxTheApp->Dispatch();
        wxTheApp->ProcessIdle();
        wxMilliSleep(5);
    }
}

// The processor time of this thread: what the view's own work costs, however
// busy the machine is.
double ThreadMicroseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e6 + static_cast<double>(now.tv_nsec) / 1e3;
}

struct Figures {
    std::vector<double> us;
    std::uint64_t rows = 0;
};

void Print(const char* name, Figures& f, const EvReportCtrl* report, int page)
{
    if (report->GetRowsPerPage() != page)
        std::printf("  (the window changed its size: a page of %d rows)\n", report->GetRowsPerPage());

    std::sort(f.us.begin(), f.us.end());
    double sum = 0;
    for (double v : f.us)
        sum += v;
    std::printf("  %-34s median %9.1f us  mean %9.1f us  %6.1f rows rendered a step (%zu steps)\n", name,
                f.us[f.us.size() / 2], sum / static_cast<double>(f.us.size()),
                static_cast<double>(f.rows) / static_cast<double>(f.us.size()), f.us.size());
}

// One step: `change` prepares it (not measured), `step` is the view's work,
// then the window copies what changed to the screen (measured with it).
Figures Measure(int steps, EvReportCtrl* report, const std::function<void(int)>& change,
                const std::function<void()>& step)
{
    Figures f;
    for (int i = 0; i < steps; ++i) {
        change(i);
        const std::uint64_t before = report->List()->RenderedRows();
        const double start = ThreadMicroseconds();
        step();
        report->List()->Update();
        f.us.push_back(ThreadMicroseconds() - start);
        f.rows += report->List()->RenderedRows() - before;
    }
    return f;
}

int Run(int steps)
{
    qvx::testing::TestServerOptions options = qvx::testing::NoListening();
    options.capacity = kRecord + static_cast<std::uint32_t>(steps) * 4 + 1000;
    qvx::testing::TestServer server(options);
    qvx::bench::RecordGenerator generator(qvx::bench::RecordMix{45, 45, 10, 250});
    for (std::uint32_t n = 0; n < kRecord; ++n)
        server.Append(generator.Next());
    qvx::ipc::SharedType<qvx::common::LogInfo> info(qvx::ipc::InfoBlockName(server.Pid()), qvx::ipc::kSharedReader);
    info.Open();

    auto* frame = new wxFrame(nullptr, wxID_ANY, "bench", wxPoint(0, 0), wxSize(900, 500));
    auto* report = new EvReportCtrl(frame, wxID_ANY);
    EvReportItemProvider rows(server.Events(), info);
    report->SetItemProvider(&rows);
    report->SetRowHeight(20);
    for (int i = 0; i < 8; ++i)
        report->SetColumnTitle(i + ColumnFirstLine, server.Info().GetSignalName(i));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(report, 1, wxEXPAND);
    frame->SetSizer(sizer);
    // However the window manager places it: the size of a view's first window.
    frame->SetMinSize(wxSize(900, 500));
    frame->Show();
    frame->Layout();
    // Until the window manager has placed and sized the window.
    for (int i = 0; i < 100 && report->List()->GetClientSize().y < 400; ++i)
        Settle(std::chrono::milliseconds(50));
    Settle(std::chrono::seconds(1));
    const int page = report->GetRowsPerPage();
    std::printf("page of %d rows, %d x %d pixels\n", page, report->List()->GetClientSize().x,
                report->List()->GetClientSize().y);

    // A fast line: the record is there, each step shows the next page of it.
    int count = static_cast<int>(kRecord / 2);
    report->SetItemCount(count);
    report->SetFollowLastRow(true);
    report->ShowLastRow();
    Figures fast = Measure(
        steps, report, [&](int) { count += page + 1; },
        [&] {
            report->ShowNewRows(count);
        });
    Print("page of new rows (auto)", fast, report, page);

    count = static_cast<int>(server.Events().Count());
    report->SetItemCount(count);
    report->ShowLastRow();
    Settle();
    Figures slow = Measure(
        steps, report, [&](int) { server.Append(generator.Next()); },
        [&] {
            report->ShowNewRows(static_cast<int>(server.Events().Count()));
        });
    Print("one new row (auto)", slow, report, page);

    report->SetFollowLastRow(false);
    report->GoToRow(1000);
    Settle();
    Figures lock = Measure(
        steps, report, [&](int) { server.Append(generator.Next()); },
        [&] {
            report->ShowNewRows(static_cast<int>(server.Events().Count()));
        });
    Print("one new row below the page (lock)", lock, report, page);

    Figures whole = Measure(
        steps, report, [&](int i) { report->List()->Model().SetTopRow(2000 + i * page); },
        [&] { report->Redraw(); });
    Print("whole redraw", whole, report, page);

    report->SetItemProvider(nullptr);
    frame->Destroy();
    Settle();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const int steps = argc > 1 ? std::max(10, std::atoi(argv[1])) : 400;
    int result = 1;
    wxApp::SetInstance(new BenchApp);
    if (!wxEntryStart(argc, argv)) {
        std::fprintf(stderr, "cannot start the toolkit (no display? run under scripts/with-display.sh)\n");
        return 1;
    }
    if (wxTheApp->CallOnInit()) {
        wxEventLoopGuarantor loop;
        result = Run(steps);
        wxTheApp->OnExit();
    }
    wxEntryCleanup();
    return result;
}
