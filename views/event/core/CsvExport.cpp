/*
 * Exports a range of the event record as CSV, driven by column titles. ExportSelection writes the
 * titles as the header line, and BuildExportItems matches the same titles by text to the column
 * objects of an ExportFormat, which then renders each event as a row. Because the match is by
 * translated text, titles must come from GetExportColumnNames with the same line names and the
 * same interface language. Rows pass through a buffered writer into a file that is committed only
 * after the last flush succeeded.
 */
#include "views/event/core/CsvExport.h"

#include "libqvxcommon/core/Stopwatch.h"
#include "libqvxcommon/files/AtomicFile.h"
#include "libqvxcommon/stream/FdExportWriter.h"
#include "viewer/text/CsvText.h"
#include "export/ExportColumns.h"

#include <wx/intl.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <utility>

namespace qvx::app::eventview {

using qvx::common::LogEvent;
using Status = CsvExportResult::Status;

namespace {

// The values index FixedTitles and select the case in MakeColumn, so a new column needs all three
// changed in the same order. kFixedColumns stays last because it is the count.
enum Column {
    kNumber,
    kType,
    kTime,
    kData,
    kDataState,
    kError,
    kDtLast,
    kDtSameType,
    kDateTime,
    kAlteration,
    kSignalLevels,
    kFixedColumns
};

// Built on every call, because _() translates into the language active at that moment.
std::array<std::string, kFixedColumns> FixedTitles()
{
    return {_("Number").utf8_string(),     _("Type(Event)").utf8_string(),     _("Time(s)").utf8_string(),
            _("Data").utf8_string(),       _("Data/State").utf8_string(),      _("Error").utf8_string(),
            _("dt last(s)").utf8_string(), _("dt same type(s)").utf8_string(), _("DateTime").utf8_string(),
            _("Alteration").utf8_string(), _("SignalLevels").utf8_string()};
}

ExportObject* MakeColumn(int column)
{
    switch (column) {
        case kNumber: return new ExportObjectPosition(1);
        case kType: return new ExportObjectType(1);
        case kTime: return new ExportObjectTimestamp(1);
        case kData: return new ExportObjectData(5);
        case kDataState: return new ExportObjectDataState(1);
        case kError: return new ExportObjectError(1);
        case kDtLast: return new ExportObjectTimeToLastEvent(1);
        case kDtSameType: return new ExportObjectTimeToSameLastEvent(1);
        case kDateTime: return new ExportObjectDateTimeUsec(1);
        case kAlteration: return new ExportObjectAlteration;
        case kSignalLevels: return new ExportObjectSignalAlteration;
        default: return nullptr;
    }
}

// A row count is passed only with Saved: an export that fails or is aborted reports 0 rows even if
// some were written. `opened` is false only when the file could not be opened.
CsvExportResult Ended(Status status, std::string error = {}, std::uint64_t rows = 0, bool opened = true)
{
    CsvExportResult result;
    result.status = status;
    result.error = std::move(error);
    result.rows = rows;
    result.opened = opened;
    return result;
}

} // namespace

// With the prefix "*" a line named DCD becomes "*DCD", so a line that happens to be called "Data"
// stays distinct from the fixed title "Data".
std::vector<std::string> GetSignalNames(const std::string& prefix, const std::array<std::string, 8>& lineNames)
{
    std::vector<std::string> names;
    for (const std::string& name : lineNames)
        names.push_back(prefix + name);
    return names;
}

std::array<std::string, 8> LineNamesOf(const qvx::common::LogInfo& info)
{
    std::array<std::string, 8> names;
    for (int i = 0; i < 8; ++i)
        names[static_cast<std::size_t>(i)] = info.GetSignalName(i).utf8_string();
    return names;
}

std::vector<std::string> GetExportColumnNames(const std::array<std::string, 8>& lineNames)
{
    const auto fixed = FixedTitles();
    std::vector<std::string> names(fixed.begin(), fixed.end());
    for (const std::string& title : GetSignalNames("*", lineNames))
        names.push_back(title);
    return names;
}

// Columns are added in the order of the titles, which keeps the rows aligned with the header. A
// title that matches nothing adds no column.
void BuildExportItems(ExportFormat& format, const std::vector<std::string>& titles,
                      const std::array<std::string, 8>& lineNames)
{
    const auto fixed = FixedTitles();
    const std::vector<std::string> lineTitles = GetSignalNames("*", lineNames);
    for (const std::string& title : titles) {
        int column = -1;
        for (int i = 0; i < kFixedColumns && column < 0; ++i)
            if (fixed[static_cast<std::size_t>(i)] == title)
                column = i;
        if (column >= 0) {
            format.Add(MakeColumn(column));
            continue;
        }
        for (std::size_t line = 0; line < lineTitles.size(); ++line) {
            if (lineTitles[line] == title) {
                // The column object takes line numbers from 1, so index 0 is passed as 1.
                format.Add(new ExportObjectSignalState(static_cast<int32_t>(line + 1), 1));
                break;
            }
        }
    }
}

// Both ends of the range are included and may come in either order. Without a selection the result
// is a file with the header alone, saved with 0 rows. An empty `progress` is allowed; one that
// returns false aborts the export.
CsvExportResult ExportSelection(EventArray& events, const qvx::common::LogInfo& info, bool hasSelection,
                                std::uint32_t first, std::uint32_t last, const std::vector<std::string>& titles,
                                const std::string& path, const SaveProgress& progress)
{
    if (last < first)
        std::swap(first, last);
    // Widened before the subtraction, since a full 32-bit range holds one row more than 32 bits
    // can count. Rows 5 to 9 give 5.
    const std::uint64_t total = hasSelection ? std::uint64_t{last} - first + 1 : 0;
    // Taken before any event is read, so a reset during the export shows up as a changed counter.
    const std::uint32_t record = info.RecordResetCounter();

    qvx::common::AtomicFile file;
    std::string error;
    if (!file.Open(path, error))
        return Ended(Status::Failed, error, 0, false);
    qvx::common::FdExportWriter out(file.Fd());
    out.Put(JoinQuotedNames(titles));
    out.Put("\r\n");

    const std::array<std::string, 8> lineNames = LineNamesOf(info);
    ExportFormat format(",");
    format.SetQuotedChangeTexts(false);
    BuildExportItems(format, titles, lineNames);
    format.SetSignalNames(GetSignalNames("", lineNames));
    format.SetStartTime(info.GetRecordStartTime());

    // What is given up is not written out first.
    auto giveUp = [&out](Status status, std::string why = {}) {
        out.DropBuffered();
        return Ended(status, std::move(why));
    };
    std::uint64_t rows = 0;
    std::uint64_t lastReport = qvx::common::Stopwatch::TickMilliseconds();
    if (progress && !progress(0, total))
        return giveUp(Status::Aborted);
    // The index has 64 bits: with `last` at the 32-bit maximum, a 32-bit index would wrap to 0 and
    // the loop would never end.
    for (std::uint64_t i = first; hasSelection && i <= last; ++i) {
        if (info.RecordResetCounter() != record)
            return giveUp(Status::Aborted); // the rows now belong to another record
        LogEvent event;
        try {
            event = *events.At(static_cast<std::uint32_t>(i));
        } catch (const std::out_of_range&) {
            break; // the record shrank under the selection: what was written stays
        }
        // Events of higher types are passed over without being counted, so the reported rows can
        // be fewer than the selected total.
        if (event.Type() <= qvx::common::EventLineState) {
            format.SetEvent(event);
            WriteCsvRow(out, format);
            ++rows;
        }
        // Leaving the loop is enough: the check after it turns the writer's error into the Failed
        // result.
        if (out.Failed())
            break;
        // A clock reading costs more than a row: look at it every 1024 rows.
        if (progress && (i & 0x3FF) == 0) {
            const std::uint64_t now = qvx::common::Stopwatch::TickMilliseconds();
            if (now - lastReport >= kProgressIntervalMs) {
                lastReport = now;
                // Progress counts positions in the selection, not written rows. With `first` at
                // 1500 the clock is first read at index 2048, where a due report says 548.
                if (!progress(i - first, total))
                    return giveUp(Status::Aborted);
            }
        }
    }
    // The buffer drains only when full: the last rows go out here, once.
    if (!out.Flush() || out.Failed())
        return giveUp(Status::Failed, std::strerror(out.Error() ? out.Error() : EIO));
    if (!file.Commit(error))
        return Ended(Status::Failed, error);
    return Ended(Status::Saved, {}, rows);
}

} // namespace qvx::app::eventview
