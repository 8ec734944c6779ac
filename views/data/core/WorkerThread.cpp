/*
 * Runs a job body on its own thread and turns its walk through event numbers into messages for the
 * owner. Run starts Entry, which a derived class supplies; a stop is just a flag, so joining waits
 * until the body returns. PostProgressAt posts a percent and sets the event number from which it
 * is called next.
 */
#include "views/data/core/WorkerThread.h"

#include "views/data/core/Progress.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace qvx::app::dataview {

using qvx::common::LogEvent;

namespace {

WorkerThread::ProgressHook& Hook()
{
    static WorkerThread::ProgressHook hook;
    return hook;
}

} // namespace

void WorkerThread::SetProgressHook(ProgressHook hook)
{
    Hook() = std::move(hook);
}

WorkerThread::WorkerThread(std::string fileName, const EventArray& frameEvents, const LogEvent& start,
                           const LogEvent& end, int job, Post post)
    : fileName_(std::move(fileName)), events_(frameEvents), start_(start), end_(end), job_(job), post_(std::move(post))
{
}

WorkerThread::~WorkerThread()
{
    // The derived part is already gone here, so a derived destructor has to join first.
    StopAndJoin();
}

void WorkerThread::Run()
{
    // Assigning to a joinable std::thread would end the program, so a second call before Join does
    // nothing.
    if (thread_.joinable())
        return;
    thread_ = std::thread([this] { Entry(); });
}

void WorkerThread::StopAndJoin()
{
    RequestStop();
    Join();
}

void WorkerThread::Join()
{
    if (thread_.joinable())
        thread_.join();
}

double WorkerThread::Progress(const LogEvent& event) const
{
    const std::uint32_t first = start_.Number();
    const std::uint32_t last = end_.Number();
    if (last <= first || event.Number() >= last)
        return 1.0;
    if (event.Number() <= first)
        return 0.0;
    return static_cast<double>(event.Number() - first) / static_cast<double>(last - first);
}

void WorkerThread::PostProgressAt(std::uint32_t number)
{
    const std::uint32_t first = start_.Number();
    const std::uint64_t total = end_.Number() > first ? end_.Number() - first : 0;
    const std::uint64_t done = number > first ? number - first : 0;
    const int percent = ProgressPercent(done, total);
    // For a range from 100 to 300, number 150 is 50 of 200, or 25 percent; 26 percent begins at
    // 52, so the threshold becomes 152.
    if (percent >= 100)
        nextProgressNumber_ = std::numeric_limits<std::uint32_t>::max();
    else // the first number of the next percent
        nextProgressNumber_ = static_cast<std::uint32_t>(first + FirstDoneOfNextPercent(percent, total));
    // The threshold has already moved on, so a repeated percent is dropped without being worked
    // out again at the next event.
    if (percent == lastPercent_)
        return;
    lastPercent_ = percent;
    JobMessage message;
    message.kind = JobMessage::Kind::Progress;
    message.job = job_;
    message.percent = std::clamp(percent, 0, 100);
    post_(message);
    if (Hook())
        Hook()(job_, message.percent, [this] { return StopRequested(); });
}

void WorkerThread::PostFailure(std::string error)
{
    JobMessage message;
    message.kind = JobMessage::Kind::Failure;
    message.job = job_;
    message.error = std::move(error);
    post_(message);
}

void WorkerThread::PostFinished(bool stopped)
{
    JobMessage message;
    message.kind = JobMessage::Kind::Finished;
    message.job = job_;
    message.stopped = stopped;
    post_(message);
}

} // namespace qvx::app::dataview
