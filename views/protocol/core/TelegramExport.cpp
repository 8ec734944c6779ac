/*
 * Writes a range of telegrams to a file, on a worker thread when started through TelegramExport.
 * For each list entry the run rebuilds the telegram, lets the template renderer turn it into
 * boxes, hands prefix and box cells to the exporter and puts the formatted result into the file.
 * The previous telegram is carried along because distances are measured from it. The thread shares
 * two atomic flags with its owner: stop_ asks the run to end, running_ tells whether it still goes
 * on.
 */
#include "views/protocol/core/TelegramExport.h"

#include "libqvxcommon/core/TextEncoding.h"
#include "libqvxcommon/core/TimeSpan.h"
#include "libqvxcommon/files/Catalogue.h"
#include "libqvxcommon/stream/FdExportWriter.h"
#include "views/protocol/core/EventSource.h"
#include "views/protocol/core/Telegram.h"
#include "views/protocol/core/TemplateRenderer.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>

namespace qvx::protocol {

using qvx::common::Translated;

// Integer arithmetic keeps every nanosecond: 1500000000 gives "1.5", and 2000000000 gives "2"
// without a point.
std::string FormatEventSeconds(std::uint64_t nanoseconds)
{
    std::string out = std::to_string(nanoseconds / qvx::common::kNanosecondsPerSecond);
    const auto fraction = static_cast<std::int32_t>(nanoseconds % qvx::common::kNanosecondsPerSecond);
    if (fraction != 0) {
        out += '.';
        qvx::common::AppendFractionDigits(fraction, 9, out);
    }
    return out;
}

std::string FormatDuration(double seconds)
{
    char text[64];
    // Works like %g in the C locale: 0.00123456789 becomes "0.00123457" and 0.00001 becomes
    // "1e-05".
    const auto result = std::to_chars(text, text + sizeof text, seconds, std::chars_format::general, 6);
    return std::string(text, result.ptr);
}

std::string FormatDateTimeField(std::uint32_t recordStartTime, std::int32_t offset, std::uint64_t nanoseconds)
{
    const std::int64_t startSeconds = static_cast<std::int64_t>(recordStartTime) + offset;
    // A start before 1970 counts as 0, since a negative value would wrap to a huge one in the
    // unsigned product: start 100 with offset -200 gives 0 seconds. The largest possible start
    // times a thousand million still fits 64 bits.
    const std::uint64_t total =
        static_cast<std::uint64_t>(startSeconds > 0 ? startSeconds : 0) * qvx::common::kNanosecondsPerSecond +
        nanoseconds;
    qvx::common::TimeSpanNs span;
    span.SetNanoseconds(total);
    return span.FormatLocale() + " +" + std::to_string(span.Remainder()) + " ns";
}

// A colour of -1 means not set. Only a box's own background is blended with the default one; a
// foreground set neither by the box nor by the settings becomes 0.
ExportCell ResolveBoxCell(const std::string& text, std::int32_t fg, std::int32_t bg, const BoxSettings& settings)
{
    ExportCell cell;
    cell.text = text;
    cell.bg = bg != -1 ? BlendColour(bg, settings.defaultBg, settings.alpha) : settings.defaultBg;
    cell.fg = fg != -1 ? fg : settings.defaultFg;
    if (cell.fg == -1) {
        cell.fg = 0;
    }
    return cell;
}

namespace {

// The export file: created or truncated, written through the checked writer.
class ExportFile {
public:
    bool Open(const std::string& path)
    {
        // An existing file is emptied right here, before anything is written.
        fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (fd_ < 0) {
            return false;
        }
        writer_.SetFd(fd_);
        return true;
    }
    ~ExportFile()
    {
        // Reached with an open descriptor only when Close was not called, as on an early return or
        // an exception; text still buffered is then discarded.
        if (fd_ >= 0) {
            writer_.DropBuffered();
            ::close(fd_);
        }
    }
    void Put(const std::string& text) { writer_.Put(text); }
    bool Failed() const { return writer_.Failed(); }
    // Flushes and closes; the reason of the first failure, empty when all went out.
    std::string Close()
    {
        // Call this once, after a successful Open. The descriptor is closed even when the flush
        // failed, and fd_ is reset first so that the destructor does not close it again. Each
        // error code is saved at once, before a later call can change it, and a flush error takes
        // precedence over a close error.
        const bool flushed = writer_.Flush();
        const int flushError = writer_.Error();
        const int fd = fd_;
        fd_ = -1;
        const bool closed = ::close(fd) == 0;
        const int closeError = errno;
        if (!flushed) {
            return std::strerror(flushError);
        }
        if (!closed) {
            return std::strerror(closeError);
        }
        return {};
    }

private:
    int fd_ = -1;
    qvx::common::FdExportWriter writer_;
};

void AddPrefixFields(ExporterBase& exporter, const ExportJob& job, std::uint32_t i, const Telegram& t,
                     const Telegram& previous)
{
    const ExportCell white;
    // Each call starts from a fresh copy of the default cell, so prefix cells carry no box
    // colours. The result of AddField is ignored here: prefix cells do not count as content when
    // empty telegrams are excluded.
    auto add = [&](const char* caption, std::string text) {
        ExportCell cell = white;
        cell.text = std::move(text);
        exporter.AddField(caption, cell);
    };
    if (job.prefix & kPrefixNumber)
        add("Number", std::to_string(static_cast<std::uint64_t>(i) + 1));
    if (job.prefix & kPrefixTime)
        add("Time(s)", FormatEventSeconds(t.StartNanoseconds()));
    if (job.prefix & kPrefixDateTime)
        add("Date/Time", FormatDateTimeField(job.recordStartTime, job.startTimeOffset, t.StartNanoseconds()));
    if (job.prefix & kPrefixLength)
        add("Length(s)", FormatDuration(t.ShownLengthSeconds()));
    if (job.prefix & kPrefixDistance)
        add("Distance(s)", FormatDuration(t.ShownDistanceSeconds(previous)));
}

// "Invalid telegram N" and a line break, in the user's language; the renderer's
// error follows it.
std::string InvalidTelegramText(std::uint64_t number)
{
    // The number is put in by hand instead of using the translation as a format string; a
    // translation without "%i" is shown as it is.
    std::string text = Translated("Invalid telegram %i\n");
    const std::size_t at = text.find("%i");
    if (at != std::string::npos)
        text.replace(at, 2, std::to_string(number));
    return text;
}

} // namespace

void RunTelegramExport(const ExportJob& job, EventSource& events, const ExportReport& report,
                       const std::atomic<bool>& stop)
{
    auto fail = [&](const std::string& text) {
        if (report.error)
            report.error(text);
    };
    const SequenceEntries& list = job.sequences.entries;
    // Checked before the file is opened, so an export without telegrams leaves an existing file
    // untouched.
    if (list.empty()) {
        fail(Translated("Export failed - no telegrams available!"));
        return;
    }
    ExportFile file;
    if (!file.Open(job.path)) {
        fail(Translated("Cannot create the export file - permission denied!"));
        return;
    }
    const std::uint32_t first = job.first;
    // With 10 entries a job.last of 99 becomes 9; a first of 12 then lies behind it and ends the
    // run with an error.
    const std::uint32_t last = std::min<std::uint32_t>(job.last, static_cast<std::uint32_t>(list.size() - 1));
    if (first > last) {
        fail(Translated("Exception error!"));
        return;
    }
    std::unique_ptr<ExporterBase> exporter = MakeExporter(job.format, job.fields);
    file.Put(exporter->DocumentStart());

    Telegram previous;
    // A range that starts inside the list still needs the telegram before it for the first
    // distance. It is built with its line extent, because ShownDistanceSeconds uses the
    // predecessor's line end when there is no character time.
    if (first > 0) {
        const Sequence& e = list[first - 1];
        previous = Telegram(events, e.first, e.last, static_cast<std::int32_t>(first), job.characterTime);
    }
    BoxSettings settings = job.boxSettings;
    TemplateRenderer renderer(job.templateText, job.modulePath, settings);
    int lastPercent = 0;
    const std::uint64_t total = static_cast<std::uint64_t>(last) - first + 1;
    for (std::uint32_t i = first; i <= last; ++i) {
        // A stopped run takes the normal way out: the document end is written, the file is closed
        // and done is reported.
        if (stop.load()) {
            break;
        }
        const Sequence& entry = list[i];
        const Telegram t(events, entry.first, entry.last, static_cast<std::int32_t>(i + 1), job.characterTime);
        if (!renderer.CallOut(t, previous, job.sequences, events, job.legacy, job.filter)) {
            file.Close(); // what came before stays in the file
            fail(InvalidTelegramText(static_cast<std::uint64_t>(i) + 1) +
                 qvx::common::Utf8OrLatin1(renderer.GetError()));
            return;
        }
        AddPrefixFields(*exporter, job, i, t, previous);
        std::size_t added = 0;
        for (const TemplateBox& box : renderer.GetBoxes()) {
            if (exporter->AddField(box.caption, ResolveBoxCell(box.text, box.fg, box.bg, renderer.Settings()))) {
                ++added;
            }
        }
        const bool empty = added == 0;
        // Judged by the open indices copied into the job, not by the live list, which may have
        // moved on.
        const bool incomplete = job.sequences.IsOpen(i, t.Input());
        if ((incomplete && job.excludeIncomplete) || (empty && job.excludeEmpty)) {
            exporter->Clear();
        } else {
            file.Put(exporter->FormatTelegram());
        }
        // Only leaves the loop; the reason comes from Close below, so a write failure is reported
        // once.
        if (file.Failed()) {
            break;
        }
        // Set for excluded telegrams too: the distance refers to the neighbour in the list, not to
        // the last telegram written.
        previous = t;
        // For first 10 and last 13 the total is 4, so the steps are 25, 50, 75 and 100. The 64-bit
        // product cannot overflow, and since lastPercent starts at 0, a value of 0 is not
        // reported.
        const int percent = static_cast<int>((static_cast<std::uint64_t>(i) + 1 - first) * 100 / total);
        if (percent != lastPercent && report.progress) {
            report.progress(percent);
        }
        lastPercent = percent;
        if (i == last) {
            break; // last may be the largest index
        }
    }
    file.Put(exporter->DocumentEnd());
    const std::string writeError = file.Close();
    if (!writeError.empty()) {
        fail(Translated("Cannot write the export file: ") + writeError);
        return;
    }
    if (report.done) {
        report.done();
    }
}

bool TelegramExport::Start(ExportJob job, EventsFactory events, ExportReport report)
{
    if (running_.load()) {
        return false;
    }
    // A finished thread stays joinable until joined, and assigning a new one over it would
    // terminate the process. Reap also clears running_, so the flags are set after it; running_
    // has to be true before the thread starts, or a very short run could clear it first.
    Reap();
    stop_ = false;
    running_ = true;
    thread_ = std::thread([this, job = std::move(job), events = std::move(events), report = std::move(report)]() {
        std::string error;
        std::unique_ptr<EventSource> source;
        try {
            source = events(error);
        } catch (const std::exception& e) {
            error = e.what();
        }
        if (!source) {
            running_ = false;
            if (report.error)
                report.error(Translated("Cannot open record cache!"));
            return;
        }
        ExportReport wrapped = report;
        // running_ is cleared before the owner's callback, so whoever receives the report already
        // sees the export as ended. The callbacks run on the export thread and must not call
        // Start, Stop or Reap themselves, since that would join the thread from within.
        wrapped.done = [&]() {
            running_ = false;
            if (report.done)
                report.done();
        };
        wrapped.error = [&](const std::string& text) {
            running_ = false;
            if (report.error)
                report.error(text);
        };
        try {
            RunTelegramExport(job, *source, wrapped, stop_);
        } catch (const std::exception&) {
            wrapped.error(Translated("Exception error!"));
        }
        running_ = false;
    });
    return true;
}

void TelegramExport::Stop()
{
    // The flag is looked at between telegrams, so this blocks until the current one is finished.
    // Without a thread it does nothing more than reset the flags.
    stop_ = true;
    Reap();
}

void TelegramExport::Reap()
{
    // Does not ask the run to stop: called during an export it waits until the whole range is
    // written.
    if (thread_.joinable()) {
        thread_.join();
    }
    running_ = false;
}

} // namespace qvx::protocol
