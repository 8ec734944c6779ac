#pragma once

#include "libqvxcommon/core/LogInfo.h"
#include "views/event/core/SelectionSave.h"
#include "export/ExportFormat.h"

#include <wx/string.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace qvx::app::eventview {

// The eight line names with a prefix ("*" for the column titles, "" for the rows).
std::vector<std::string> GetSignalNames(const std::string& prefix, const std::array<std::string, 8>& lineNames);
std::array<std::string, 8> LineNamesOf(const qvx::common::LogInfo& info);

// The 19 column titles the CSV dialog offers: the 11 fixed ones (translated),
// then "*" and each line name.
std::vector<std::string> GetExportColumnNames(const std::array<std::string, 8>& lineNames);

// The column objects of the chosen titles, in order. A title that is no fixed
// one and no "*" line title (the first line of that name) adds nothing. No
// line-end item: the CSV row writer ends its rows.
void BuildExportItems(ExportFormat& format, const std::vector<std::string>& titles,
                      const std::array<std::string, 8>& lineNames);

// How a CSV export ended.
struct CsvExportResult {
    enum class Status { Saved, Aborted, Failed };
    Status status = Status::Failed;
    std::string error; // why it failed, for the message box
    bool opened = false; // the file could be opened (else nothing was written)
    std::uint64_t rows = 0; // data rows in the file

    bool IsSaved() const { return status == Status::Saved; }
};

// Writes rows first..last (either order) of the record as a CSV file that
// spreadsheets and Python's csv module read: a header of the quoted titles,
// then one row per data or line-state event with the chosen columns, every
// field quoted (RFC 4180), no separator after the last field, CR LF after
// every line. Marker events (fifo overruns and the like) have no values of
// their own and get no row. Without a selection (`hasSelection` false) the
// file holds the header alone.
//
// The file is a safe save: after an abort, a failure or a record reset
// (the reset counter moved) nothing of it is left and a file of that name
// stays as it was. `progress` is asked at the start and then at most every
// kProgressIntervalMs; false aborts. A selection that reaches past the
// record (it shrank) ends the rows there and keeps what was written.
CsvExportResult ExportSelection(EventArray& events, const qvx::common::LogInfo& info, bool hasSelection,
                                std::uint32_t first, std::uint32_t last, const std::vector<std::string>& titles,
                                const std::string& path, const SaveProgress& progress = {});

} // namespace qvx::app::eventview
