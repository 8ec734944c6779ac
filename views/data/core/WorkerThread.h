#pragma once

#include "libqvxcommon/core/LogEvent.h"
#include "libqvxcommon/ipc/SharedArray.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <thread>

namespace qvx::app::dataview {

// What a save or export job tells the frame. Every message carries the job's
// id, so a message of a job that was stopped and replaced is recognised as
// stale and does not touch the new one.
struct JobMessage {
    enum class Kind { Progress, Failure, Finished };
    Kind kind = Kind::Finished;
    int job = 0;
    int percent = 0; // Progress: 0..100
    std::string error; // Failure: the file and what went wrong
    bool stopped = false; // Finished: the job ended on a stop request
};

// The base of the data view's file jobs: a joinable thread over a range of the
// record, read through a view of its own of the shared event array.
//
// The owner (the frame) starts it with Run, may ask it to stop at any time,
// and joins it before it goes: the destructor of every derived class calls
// StopAndJoin, so the body never runs on a half-destroyed object. The body
// reports only through `post`, which is called on the job's thread and must
// hand the message over to the owner's thread (a queued event). Each job
// posts exactly one Finished, last, also after a failure or a stop.
class WorkerThread {
public:
    using EventArray = qvx::ipc::SharedArray<qvx::common::LogEvent>;
    using Post = std::function<void(const JobMessage&)>;

    WorkerThread(std::string fileName, const EventArray& frameEvents, const qvx::common::LogEvent& start,
                 const qvx::common::LogEvent& end, int job, Post post);
    virtual ~WorkerThread();
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    void Run();
    // Asks the body to stop at its next event; it still posts Finished.
    void RequestStop() { stop_.store(true, std::memory_order_relaxed); }
    void StopAndJoin();
    void Join();
    int Job() const { return job_; }
    const std::string& FileName() const { return fileName_; }

    // Called on the job's thread after each progress step with the job's id,
    // the percent and a test of the stop request: a test holds a job there
    // to see its gauge or to stop it halfway. Set it while no job runs;
    // an empty hook (the default) costs a test per percent.
    using ProgressHook = std::function<void(int job, int percent, const std::function<bool()>& stopRequested)>;
    static void SetProgressHook(ProgressHook hook);

    // The share of the range up to `event`, 0..1, by event number; 1 when the
    // range is a single event (or the event lies past its end).
    double Progress(const qvx::common::LogEvent& event) const;

protected:
    virtual void Entry() = 0;

    bool StopRequested() const { return stop_.load(std::memory_order_relaxed); }
    // Posts the percent of `event` when it has moved on by at least one; no
    // division unless it has (the thresholds are event numbers).
    void PostProgress(const qvx::common::LogEvent& event)
    {
        if (event.Number() >= nextProgressNumber_)
            PostProgressAt(event.Number());
    }
    void PostFailure(std::string error);
    void PostFinished(bool stopped);

    // The body of a job that writes its range into a file: opens the record
    // and a temporary file, writes `head`, calls `row(writer, event)` for
    // every event of the range in the view, and puts the file in place only
    // after a whole walk; posts any failure and the one Finished. Defined in
    // RangeToFile.h, which the jobs include.
    template <class Row>
    void WriteRangeToFile(int view, std::string_view head, Row&& row);

    std::string fileName_;
    EventArray events_;
    qvx::common::LogEvent start_;
    qvx::common::LogEvent end_;

private:
    void PostProgressAt(std::uint32_t number);

    int job_;
    Post post_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    int lastPercent_ = -1;
    std::uint32_t nextProgressNumber_ = 0;
};

} // namespace qvx::app::dataview
