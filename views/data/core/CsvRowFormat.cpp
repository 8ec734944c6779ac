/*
 * Turns log events into the lines of a CSV export. The constructor fixes the table of column
 * names, and MapColumn or MapExportList ties output positions to entries of that table. RowText
 * then walks the header names, looks each position up in columnMap_ and lets CellText write the
 * field, so header and map must be set before the first row. The map is kept at least as long as
 * the header names. Rows have to be asked for in record order, because previous_ carries the last
 * event over to the next row's time difference.
 */
#include "views/data/core/CsvRowFormat.h"

#include "libqvxcommon/core/TimeSpan.h"
#include "libqvxcommon/files/Catalogue.h"
#include "viewer/text/ByteText.h"
#include "viewer/text/CsvText.h"

#include <cstdio>

#include <wx/intl.h>
#include <wx/string.h>

namespace qvx::app::dataview {

using qvx::common::Translated;

using qvx::common::EventDataA;
using qvx::common::EventDataB;
using qvx::common::LogEvent;
using qvx::common::TimeSpanNs;

namespace {

bool SameWithoutCase(const std::string& a, const std::string& b)
{
    return wxString::FromUTF8(a).IsSameAs(wxString::FromUTF8(b), false);
}

} // namespace

CsvRowFormat::CsvRowFormat(std::int32_t startTime, int view, const std::vector<std::string>& signalNames)
    : columnMap_(kColumns, -1), startTime_(startTime), view_(view)
{
    // The order here is the column number that CellText switches on, and the count has to stay
    // equal to kFixedColumns, where the signal names begin.
    for (const char* name : {"Timestamp(us)", "Address", "Input", "Data", "Error", "dt last(us)", "Date Time(s)"})
        columnNames_.push_back(Translated(name));
    // Eight names are added however many came in, so columnNames_ has kColumns entries and an
    // index below that is in range.
    for (int line = 0; line < 8; ++line)
        columnNames_.push_back(line < static_cast<int>(signalNames.size()) ? signalNames[line] : std::string());
}

const std::string& CsvRowFormat::GetColumnName(int index) const
{
    static const std::string empty;
    return index >= 0 && index < kColumns ? columnNames_[index] : empty;
}

void CsvRowFormat::MapColumn(int column, int position)
{
    // Positions beyond the map are ignored, so a header of more than 15 names needs SetHeaderNames
    // first, which widens the map.
    if (position >= 0 && position < static_cast<int>(columnMap_.size()))
        columnMap_[position] = column >= 0 && column < kColumns ? column : -1;
}

void CsvRowFormat::SetHeaderNames(const std::vector<std::string>& names)
{
    headerNames_ = names;
    if (columnMap_.size() < names.size())
        columnMap_.resize(names.size(), -1);
}

void CsvRowFormat::MapExportList(const std::vector<std::string>& names)
{
    columnMap_.assign(std::max<std::size_t>(kColumns, names.size()), -1);
    std::vector<bool> taken(kColumns, false);
    for (std::size_t position = 0; position < names.size(); ++position) {
        int column = -1;
        // All free columns are tried exactly before case is dropped. With a signal named "DATA",
        // the name "DATA" thus gets the signal's column and not the fixed "Data" column that comes
        // before it.
        for (int pass = 0; pass < 2 && column < 0; ++pass)
            for (int c = 0; c < kColumns; ++c)
                if (!taken[c] &&
                    (pass == 0 ? columnNames_[c] == names[position]
                               : SameWithoutCase(columnNames_[c], names[position]))) {
                    column = c;
                    break;
                }
        if (column >= 0) {
            taken[column] = true;
            columnMap_[position] = column;
        }
    }
    headerNames_ = names;
}

std::string CsvRowFormat::HeaderText() const
{
    return JoinQuotedNames(headerNames_) + "\n";
}

std::string CsvRowFormat::CellText(int column, const LogEvent& event)
{
    char buffer[32];
    switch (column) {
        case 0: {
            TimeSpanNs span;
            span.SetNanoseconds(event.Timestamp());
            return span.FormatSeconds();
        }
        case 1: return addressFormat_.Format(event.ViewIndex(view_ != 2));
        case 2: return event.Type() == EventDataA ? "A" : event.Type() == EventDataB ? "B" : "";
        case 3:
            if (dataFormat_ == 1) {
                std::snprintf(buffer, sizeof buffer, "%03u", static_cast<unsigned>(event.Data()));
                return buffer;
            }
            if (dataFormat_ == 2) {
                char text[ByteTextBufferSize];
                // A 9-bit value by its low 8 bits, so 0x10A is "LF" as 0x0A is.
                return std::string("'") +
                    FormatByteText(text, static_cast<std::uint16_t>(event.Data() & 0xFF), ByteTextCharacter,
                                   ByteTextControlNames | ByteTextDotUnprintable) +
                    "'";
            }
            std::snprintf(buffer, sizeof buffer, "0x%03X", static_cast<unsigned>(event.Data()));
            return buffer;
        case 4: {
            static const char* const kErrors[] = {"", "F", "P", "B"};
            return kErrors[event.Error() & 3];
        }
        case 5: {
            const std::uint64_t now = event.Timestamp();
            const std::uint64_t before = previous_.Timestamp();
            TimeSpanNs span;
            // The times are unsigned: with before at 500 and now at 300 the difference would wrap
            // to a huge number, so a step back counts as 0.
            span.SetNanoseconds(now >= before ? now - before : 0);
            return span.FormatSeconds();
        }
        case 6: {
            TimeSpanNs span(startTime_, static_cast<std::int64_t>(event.Timestamp()));
            return span.FormatDateTime();
        }
        default:
            if (column >= kFixedColumns && column < kColumns) {
                const int level =
                    qvx::common::LineLevel(event.ValidState(), event.LogicState(), column - kFixedColumns);
                return level == 0 ? "0" : level < 0 ? "-1" : "+1";
            }
            return "";
    }
}

const std::string& CsvRowFormat::RowText(const LogEvent& event)
{
    row_.clear();
    if (!event.IsValid())
        return row_;
    for (std::size_t position = 0; position < headerNames_.size(); ++position) {
        if (position > 0)
            row_.push_back(',');
        const int column = columnMap_[position];
        // An unmapped position adds no text, but its comma is already written, so the fields after
        // it stay under their names.
        if (column >= 0)
            AppendCsvField(row_, CellText(column, event));
    }
    // Saved after the cells are written, since the "dt last" cell would otherwise measure the
    // event against itself and give 0. An invalid event has returned earlier and leaves previous_
    // alone.
    previous_ = event;
    row_.push_back('\n');
    return row_;
}

} // namespace qvx::app::dataview
