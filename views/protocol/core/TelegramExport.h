#pragma once
// Exporting a range of telegrams into one file, headless: a job is a snapshot taken
// when the export starts (the sequence list, the template text and module path, the
// box settings, the record's line values), so the feeding may go on while it runs; the
// run rebuilds one telegram at a time, renders it in a Lua state of its own and writes
// it through a checked writer. TelegramExport runs a job on a thread of its own.

#include "views/protocol/core/Exporters.h"
#include "views/protocol/core/SequenceList.h"
#include "views/protocol/core/TemplateBox.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace qvx::protocol {

class EventSource;
class Telegram;

// The prefix cells of a telegram, as bits.
enum TelegramPrefix : int {
    kPrefixNumber = 1,
    kPrefixTime = 2,
    kPrefixLength = 4,
    kPrefixDistance = 8,
    kPrefixDateTime = 16,
};

struct ExportJob {
    SequenceList sequences; // a copy: entries and open indices when the export started
    std::string templateText;
    std::string modulePath;
    BoxSettings boxSettings; // a copy of the process's
    double characterTime = 0; // seconds per character; 0 or not finite: none
    std::uint32_t recordStartTime = 0; // seconds since 1970
    std::int32_t startTimeOffset = 0; // seconds added to the start time
    int prefix = 0;
    std::vector<std::string> fields; // the ticked captions in the dialog's order
    ExportFormat format = ExportFormat::kCsv;
    std::string path;
    std::uint32_t first = 0; // 0-based, both included
    std::uint32_t last = 0;
    bool excludeEmpty = true;
    bool excludeIncomplete = true;
    bool legacy = false;
    std::string filter;
};

// What a run reports: progress (percent, only when it changes), then done or an error.
struct ExportReport {
    std::function<void(int)> progress;
    std::function<void()> done;
    std::function<void(const std::string&)> error;
};

// The texts of the prefix fields: seconds to the nanosecond without trailing zeros,
// durations in the shortest form of six significant digits, locale-free.
std::string FormatEventSeconds(std::uint64_t nanoseconds);
std::string FormatDuration(double seconds);
std::string FormatDateTimeField(std::uint32_t recordStartTime, std::int32_t offset, std::uint64_t nanoseconds);

// The colours of a box in the export, from its own and the default colours.
ExportCell ResolveBoxCell(const std::string& text, std::int32_t fg, std::int32_t bg, const BoxSettings& settings);

// Runs the job over the events (in the calling thread); stops between telegrams once
// stop is set and still ends the document.
void RunTelegramExport(const ExportJob& job, EventSource& events, const ExportReport& report,
                       const std::atomic<bool>& stop);

// One export at a time on a joinable thread; the owner (the view's frame) forwards the
// reports to its window as queued events. The destructor stops and joins.
class TelegramExport {
public:
    using EventsFactory = std::function<std::unique_ptr<EventSource>(std::string& error)>;

    TelegramExport() = default;
    ~TelegramExport() { Stop(); }
    TelegramExport(const TelegramExport&) = delete;
    TelegramExport& operator=(const TelegramExport&) = delete;

    // False when an export still runs. The factory makes the thread's own events (the
    // view's: a read-only array over the record file) on the thread.
    bool Start(ExportJob job, EventsFactory events, ExportReport report);
    // Asks the run to stop and waits for its thread.
    void Stop();
    // True from Start until the run ended (done or error reported).
    bool IsRunning() const { return running_.load(); }
    // Joins a thread whose run ended; needed before the next Start.
    void Reap();

private:
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> running_{false};
};

} // namespace qvx::protocol
