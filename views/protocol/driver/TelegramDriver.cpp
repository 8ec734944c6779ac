/*
 * Runs a template over a whole record from the command line. ParseDriverOptions checks the
 * arguments and fills the options; RunDriver reads both files into memory, splits all events into
 * telegrams, and then either exports them or prints each one with its boxes. Splitting finishes
 * before any output starts, because both ways work from the complete sequence list. Messages about
 * files, loading, splitting and exporting go to the error stream, while a failing out call is
 * reported among the printed telegrams. The result is 0 for success and 1 otherwise.
 */
#include "views/protocol/driver/TelegramDriver.h"

#include "libqvxcommon/core/LogInfo.h"
#include "libqvxcommon/core/NumberText.h"
#include "libqvxcommon/files/ReadWholeFile.h"
#include "libqvxcommon/stream/RecordReader.h"
#include "views/protocol/core/EventSource.h"
#include "views/protocol/core/Telegram.h"
#include "views/protocol/core/TelegramExport.h"
#include "views/protocol/core/TelegramListing.h"
#include "views/protocol/core/TelegramSplitter.h"
#include "views/protocol/core/TemplateRenderer.h"

#include <atomic>
#include <memory>
#include <ostream>

namespace qvx::protocol {

const char* const kDriverUsage = "usage: qvx_telegrams [options] TEMPLATE RECORD\n"
                                 "  -m MASK          inputs split: 0 A, 1 B, 2 both (default 2)\n"
                                 "  -f FILTER        the filter text handed to split and out\n"
                                 "  -e FORMAT        export as csv, html, latex or text instead of printing\n"
                                 "  -o FILE          the export file\n"
                                 "  -c A,B,...       the ticked captions of the export\n"
                                 "  -p BITS          prefix fields: 1 number, 2 time, 4 length, 8 distance, 16 date\n"
                                 "  --empty          export telegrams without a ticked box too\n"
                                 "  --incomplete     export the telegram still being built too\n";

namespace {

// A template is small; a larger file is not one.
constexpr std::size_t kMaxTemplateBytes = 16 << 20;
constexpr std::uint32_t kSlice = 1 << 16;

// Splits at commas and drops empty parts: "a,,b," gives "a" and "b", and an empty text gives an
// empty list. The position after the last part is size() + 1, which ends the loop.
std::vector<std::string> SplitList(const std::string& text)
{
    std::vector<std::string> out;
    std::size_t pos = 0;
    while (pos <= text.size()) {
        std::size_t comma = text.find(',', pos);
        if (comma == std::string::npos)
            comma = text.size();
        if (comma > pos)
            out.push_back(text.substr(pos, comma - pos));
        pos = comma + 1;
    }
    return out;
}

} // namespace

// Options and the two file names may come in any order, and a repeated option overwrites the
// earlier value. Values are stored as they are met, so after a false return the options may be
// partly filled.
bool ParseDriverOptions(const std::vector<std::string>& args, DriverOptions& o, std::string& error)
{
    std::vector<std::string> positional;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument as it stands, even one that starts with a dash, so "-f -x" makes
        // "-x" the filter. Advancing i keeps the outer loop from reading the value again as an
        // option.
        auto value = [&](std::string& target) {
            if (i + 1 >= args.size()) {
                error = "option " + a + " needs a value";
                return false;
            }
            target = args[++i];
            return true;
        };
        std::string v;
        if (a == "-m") {
            if (!value(v))
                return false;
            const auto mask = qvx::common::ParseDecimal(v);
            if (!mask || *mask < 0 || *mask > 2) {
                error = "-m takes 0, 1 or 2";
                return false;
            }
            o.viewMask = static_cast<int>(*mask);
        } else if (a == "-f") {
            if (!value(o.filter))
                return false;
        } else if (a == "-e") {
            if (!value(o.exportFormat))
                return false;
            if (o.exportFormat != "csv" && o.exportFormat != "html" && o.exportFormat != "latex" &&
                o.exportFormat != "text") {
                error = "-e takes csv, html, latex or text";
                return false;
            }
        } else if (a == "-o") {
            if (!value(o.output))
                return false;
        } else if (a == "-c") {
            if (!value(v))
                return false;
            o.fields = SplitList(v);
        } else if (a == "-p") {
            if (!value(v))
                return false;
            const auto bits = qvx::common::ParseDecimal(v);
            // The bits add up: 3 asks for number and time, and 31 (1 + 2 + 4 + 8 + 16) for all
            // five fields. The optional is tested before it is read, so text that is no number
            // ends here as well.
            if (!bits || *bits < 0 || *bits > 31) {
                error = "-p takes 0..31";
                return false;
            }
            o.prefix = static_cast<int>(*bits);
        } else if (a == "--empty") {
            o.includeEmpty = true;
        } else if (a == "--incomplete") {
            // The next test catches whatever else starts with a dash, a lone "-" included, so a
            // new option has to be handled above it. An empty argument counts as a file name.
            o.includeIncomplete = true;
        } else if (!a.empty() && a[0] == '-') {
            error = "unknown option " + a;
            return false;
        } else {
            positional.push_back(a);
        }
    }
    if (positional.size() != 2) {
        error = "a template and a record file are needed";
        return false;
    }
    // The reverse is allowed: -o without -e passes, and the telegrams are then printed and the
    // file name is not used.
    if (!o.exportFormat.empty() && o.output.empty()) {
        error = "-e needs -o FILE";
        return false;
    }
    o.templatePath = positional[0];
    o.recordPath = positional[1];
    return true;
}

namespace {

// What the later steps need from the record header, kept after the reader is gone.
struct RecordValues {
    double characterTime = 0;
    std::uint32_t startTime = 0;
};

// Appends the record's events to the source. It returns false, with the path in front of the
// reason, only when opening or the header fails; any status other than Event ends the reading, and
// the events read so far are kept.
bool ReadRecordFile(const std::string& path, VectorEventSource& events, RecordValues& values, std::string& error)
{
    qvx::common::RecordReader reader;
    qvx::common::StreamResult result;
    if (!reader.Open(path, result)) {
        error = path + ": " + qvx::common::StreamResultText(result);
        return false;
    }
    result = reader.ReadHeader();
    if (!result.IsOk()) {
        error = path + ": " + qvx::common::StreamResultText(result);
        return false;
    }
    const qvx::common::RecordHeader& header = reader.Header();
    // Needed only to work out the character time from the connection values, so they must be set
    // before it is asked for.
    auto info = std::make_unique<qvx::common::LogInfo>();
    info->SetConnection(header.Transmission(), header.Bitrate(), static_cast<std::uint8_t>(header.DataLength()),
                        static_cast<std::uint8_t>(header.Parity()));
    values.characterTime = info->GetCharacterTime();
    values.startTime = header.StartTime();
    qvx::common::LogEvent e;
    while (reader.Next(e) == qvx::common::RecordReader::Status::Event) {
        // Stops at 4294967295 events, so the count still fits an unsigned 32-bit number.
        if (events.Events().size() >= 0xFFFFFFFFu) {
            break;
        }
        events.Events().push_back(e);
    }
    return true;
}

} // namespace

int RunDriver(const DriverOptions& o, std::ostream& out, std::ostream& err)
{
    const qvx::common::WholeFile file = qvx::common::ReadWholeFile(o.templatePath, kMaxTemplateBytes);
    if (!file.ok) {
        err << o.templatePath << ": " << file.error << "\n";
        return 1;
    }
    VectorEventSource events;
    RecordValues values;
    std::string error;
    if (!ReadRecordFile(o.recordPath, events, values, error)) {
        err << error << "\n";
        return 1;
    }

    TelegramSplitter splitter(events);
    bool splitFailed = false;
    // Registered before the first Feed so that split errors set the flag tested after the loop.
    // The handler refers to local variables, which live as long as the splitter does.
    splitter.OnScriptError([&](const std::string& text) {
        err << "split error: " << text << "\n";
        splitFailed = true;
    });
    if (!splitter.Load(file.bytes)) {
        err << "template error: " << splitter.EngineError() << "\n";
        return 1;
    }
    // Mask and filter are in place before the reset and the first Feed, so the whole record is
    // split under the same settings.
    splitter.SetViewMask(o.viewMask);
    splitter.SetFilter(o.filter);
    splitter.ResetSplitting();
    for (;;) {
        // Each call handles a limited slice, and the loop goes on until the splitter has nothing
        // more or has failed.
        const TelegramSplitter::FeedResult r = splitter.Feed(kSlice);
        if (r.failed || !r.more) {
            break;
        }
    }
    if (splitFailed) {
        return 1;
    }
    const SequenceList& list = splitter.Sequences();

    if (!o.exportFormat.empty()) {
        ExportJob job;
        job.sequences = list;
        job.templateText = file.bytes;
        job.boxSettings = ProcessBoxSettings();
        job.characterTime = values.characterTime;
        job.recordStartTime = values.startTime;
        job.prefix = o.prefix;
        job.fields = o.fields;
        // The parser lets only four formats through, so the last branch means latex. A new format
        // needs a branch here as well as in the parser, or it would be exported as latex.
        job.format = o.exportFormat == "csv" ? ExportFormat::kCsv
            : o.exportFormat == "html"       ? ExportFormat::kHtml
            : o.exportFormat == "text"       ? ExportFormat::kText
                                             : ExportFormat::kLatex;
        job.path = o.output;
        job.first = 0;
        // The last index is inclusive: three entries give 0 to 2. The empty list is handled apart
        // because size() - 1 would wrap round to a huge number.
        job.last = list.entries.empty() ? 0 : static_cast<std::uint32_t>(list.entries.size() - 1);
        // The options say what to include and the job what to exclude, hence the negations.
        job.excludeEmpty = !o.includeEmpty;
        job.excludeIncomplete = !o.includeIncomplete;
        job.filter = o.filter;
        // Becomes true only through the done callback, so an export that ends without calling it
        // gives exit code 1. The stop flag is never set here, so nothing cancels the export.
        bool ok = false;
        ExportReport report;
        report.done = [&]() { ok = true; };
        report.error = [&](const std::string& text) { err << "export error: " << text << "\n"; };
        std::atomic<bool> stop{false};
        RunTelegramExport(job, events, report, stop);
        return ok ? 0 : 1;
    }

    // The template is loaded a second time, since the renderer runs it in a Lua state of its own,
    // apart from the splitter's.
    TemplateRenderer renderer;
    renderer.Load(file.bytes);
    if (renderer.GetStatus() != TemplateRenderer::kLoaded) {
        err << "template error: " << renderer.GetError() << "\n";
        return 1;
    }
    // The first telegram has no predecessor, so out gets a default-built one in its place.
    Telegram previous;
    int failures = 0;
    for (std::size_t i = 0; i < list.entries.size(); ++i) {
        const Sequence& entry = list.entries[i];
        // Entries are indexed from 0, but the telegram is given i + 1, so the first one is 1.
        Telegram t(events, entry.first, entry.last, static_cast<std::int32_t>(i + 1), values.characterTime);
        out << TelegramLine(t, entry.first, entry.last, list.IsOpen(i, t.Input())) << "\n";
        // A failing out call does not stop the listing: its error takes the place of the boxes,
        // the next telegram follows, and the count turns the exit code into 1.
        if (!renderer.CallOut(t, previous, list, events, false, o.filter)) {
            out << "  error " << QuotedBytes(renderer.GetError()) << "\n";
            ++failures;
        } else {
            for (const TemplateBox& box : renderer.GetBoxes()) {
                out << BoxLine(box) << "\n";
            }
        }
        // Done after a failed call too, so the next telegram always gets its direct neighbour as
        // the previous one.
        previous = t;
    }
    return failures == 0 ? 0 : 1;
}

} // namespace qvx::protocol
