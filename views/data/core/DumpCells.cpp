/*
 * Turns the events of a loaded page into the texts and colours of the dump grid, and finds what
 * differs between two such fills. FillDumpContent walks the grid row by row, takes the event of a
 * cell from the page, and colours it anew after deciding whether its text can stay. The events and
 * options it leaves in the content are what the next fill compares against, so a caller that wants
 * texts reused has to pass the same content again. CompareDumpContent works on two finished fills
 * and needs no page.
 */
#include "views/data/core/DumpCells.h"

#include "views/data/core/AddressFormat.h"
#include "views/data/core/ByteCellText.h"
#include "views/data/core/DumpPage.h"
#include "views/data/core/Selection.h"

namespace qvx::app::dataview {

using qvx::common::EventDataA;
using qvx::common::EventGap;
using qvx::common::LogEvent;

namespace {

// The colours of a cell, from its event, its row and the shading.
void ColourCell(const LogEvent& event, bool oddRow, const Selection& selection, const CellShading* shading,
                CellContent& cell)
{
    cell.foreground = event.Type() == EventDataA ? cellcolours::kInputA : cellcolours::kInputB;
    cell.background = oddRow ? cellcolours::kOddRow : cellcolours::kEvenRow;
    if (!event.IsValid()) {
        cell.foreground = cellcolours::kEmptyText;
        return;
    }
    // Shading replaces the row colour, but the gap test below comes later and wins, so a gap
    // marker stays yellow even when it is selected.
    if (shading != nullptr) {
        if (const auto shaded = shading->ColourForEvent(event, selection.Contains(event)))
            cell.background = *shaded;
    }
    if (event.Type() == EventGap) {
        cell.background = cellcolours::kGap;
        cell.foreground = cellcolours::kEmptyText;
    }
}

// The text, error letter and rule marker of a cell.
void WriteCell(const LogEvent& event, const DumpOptions& options, CellContent& cell)
{
    // The cell may still hold a byte from the previous fill. Without this reset the early returns
    // would leave that byte's error letter and marker on an empty cell or a gap.
    cell.marker.reset();
    cell.error = 0;
    if (!event.IsValid()) {
        cell.text = "XX";
        return;
    }
    if (event.Type() == EventGap) {
        cell.text = event.Data() != 0 ? "<Gap" : "Gap>";
        return;
    }
    char buffer[kCellTextSize];
    cell.text = DataCellText(buffer, event.Data(), options.dataFormat, options.nameControlChars);
    cell.error = event.Error();
    cell.marker = RuleColour(options.colourRules, event);
}

void AppendAscii(const LogEvent& event, const DumpOptions& options, std::string& ascii)
{
    if (!event.IsValid())
        return;
    if (event.Type() == EventGap) {
        ascii += "0 ";
        return;
    }
    char buffer[kCellTextSize];
    ascii += static_cast<char>('0' + (event.Type() & 1));
    ascii += AsciiColumnText(buffer, event.Data(), options.asciiDotFilter);
}

template <typename T>
void AppendDifferences(const std::vector<T>& shown, const std::vector<T>& next, std::vector<std::uint32_t>& out)
{
    for (std::size_t i = 0; i < next.size(); ++i) {
        if (i >= shown.size() || !(shown[i] == next[i]))
            out.push_back(static_cast<std::uint32_t>(i));
    }
}

} // namespace

void FillDumpContent(const DumpPage& page, const DumpOptions& options, const Selection& selection,
                     const CellShading* shading, DumpContent& content)
{
    const auto rows = static_cast<std::uint32_t>(page.Rows());
    const auto columns = static_cast<std::uint32_t>(page.DataColumns());
    const std::size_t cells = static_cast<std::size_t>(rows) * columns;
    // This has to be worked out before the lines below overwrite the old sizes and options. A new
    // content has 0 rows and a page has at least 1, so a first fill makes every text.
    const bool reuse = content.rows == rows && content.columns == columns && content.options == options &&
        content.events.size() == cells && content.cells.size() == cells;
    content.cells.resize(cells);
    content.events.resize(cells);
    content.ascii.resize(rows);
    content.labels.resize(rows);
    content.rows = rows;
    content.columns = columns;
    content.options = options;
    AddressFormat address(options.addressFormat != DumpOptions::AddressHex);
    // The address of the next cell, as DumpPage::CellAddress counts it.
    std::uint32_t next = page.Offset();
    for (std::uint32_t r = 0; r < rows; ++r) {
        content.labels[r] = address.Format(next);
        bool rowKept = reuse;
        for (std::uint32_t c = 0; c < columns; ++c) {
            const std::uint32_t k = r * columns + c;
            const LogEvent event = page.EventAt(k);
            CellContent& cell = content.cells[k];
            const bool kept = reuse && content.events[k] == event;
            if (!kept) {
                WriteCell(event, options, cell);
                content.events[k] = event;
            }
            rowKept = rowKept && kept;
            ColourCell(event, (r & 1) != 0, selection, shading, cell);
            // A gap marker uses up a cell but no address. With 16 columns, offset 32 and one gap
            // in the first row, the second row is labelled 47, not 48.
            if (event.Type() != EventGap)
                ++next;
        }
        // One changed cell is enough to rebuild the row's whole ASCII string, which is read from
        // the stored events because they are up to date by now.
        if (rowKept)
            continue;
        std::string& ascii = content.ascii[r];
        ascii.clear();
        for (std::uint32_t c = 0; c < columns; ++c)
            AppendAscii(content.events[r * columns + c], options, ascii);
    }
}

DumpChanges CompareDumpContent(const DumpContent& shown, const DumpContent& next)
{
    DumpChanges changes;
    // With another grid size the same index means another place, so lists of indexes would be
    // meaningless.
    if (shown.rows != next.rows || shown.columns != next.columns || shown.cells.size() != next.cells.size()) {
        changes.whole = true;
        return changes;
    }
    AppendDifferences(shown.cells, next.cells, changes.cells);
    AppendDifferences(shown.ascii, next.ascii, changes.asciiRows);
    AppendDifferences(shown.labels, next.labels, changes.labelRows);
    return changes;
}

} // namespace qvx::app::dataview
