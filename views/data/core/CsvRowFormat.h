#pragma once

#include "libqvxcommon/core/LogEvent.h"
#include "views/data/core/AddressFormat.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qvx::app::dataview {

// The columns of the data view's CSV export and the text of its lines: the
// header of the exported names, then one line per event, fields as RFC 4180
// writes them (quoted where a comma, a quote or a line end would break the
// row), each line ending with a line feed.
//
// Columns: "Timestamp(us)", "Address", "Input", "Data", "Error",
// "dt last(us)", "Date Time(s)" and one per line of the eight signal names.
// Output positions are tied to columns by position, never by name, so
// repeated or empty signal names (or one named like a fixed column) still
// give every line as many fields as the header has names.
class CsvRowFormat {
public:
    static constexpr int kFixedColumns = 7;
    static constexpr int kColumns = kFixedColumns + 8;

    // startTime: the record's start in seconds since 1970; view 0 A, 1 B, 2 A+B.
    CsvRowFormat(std::int32_t startTime, int view, const std::vector<std::string>& signalNames);

    const std::vector<std::string>& GetColumnNames() const { return columnNames_; }
    // "" for an index outside the columns.
    const std::string& GetColumnName(int index) const;

    // Output position `position` shows column `column` (-1: an empty field).
    void MapColumn(int column, int position);
    // The export list as the dialog gives it, names in output order: each
    // takes the first column of its name (compared exactly, else without
    // case) that no earlier name took; the names become the header.
    void MapExportList(const std::vector<std::string>& names);
    void SetAddressFormat(const AddressFormat& format) { addressFormat_ = format; }
    // The dump's data format: 1 decimal ("065"), 2 the character in single
    // quotes ("'A'", control bytes by name, unprintable ones as "."), any
    // other hexadecimal ("0x041").
    void SetDataFormat(int format) { dataFormat_ = format; }
    void SetHeaderNames(const std::vector<std::string>& names);

    std::string HeaderText() const;
    // The line of an event; "" for a no-event. The next line's "dt last"
    // counts from this event.
    const std::string& RowText(const qvx::common::LogEvent& event);

    // The text of one column for an event (its "dt last" from the previous line's event).
    std::string CellText(int column, const qvx::common::LogEvent& event);

private:
    std::string row_;
    std::vector<std::string> columnNames_;
    std::vector<std::string> headerNames_;
    std::vector<int> columnMap_;
    qvx::common::LogEvent previous_;
    std::int32_t startTime_;
    int dataFormat_ = 0;
    AddressFormat addressFormat_;
    int view_;
};

} // namespace qvx::app::dataview
