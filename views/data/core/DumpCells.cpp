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

void FillCell(const LogEvent& event, bool oddRow, const DumpOptions& options, const Selection& selection,
              const CellShading* shading, CellContent& cell, std::string& ascii)
{
    cell.foreground = event.Type() == EventDataA ? cellcolours::kInputA : cellcolours::kInputB;
    cell.background = oddRow ? cellcolours::kOddRow : cellcolours::kEvenRow;
    cell.marker.reset();
    cell.error = 0;
    if (!event.IsValid()) {
        cell.foreground = cellcolours::kEmptyText;
        cell.text = "XX";
        return;
    }
    if (shading != nullptr) {
        if (const auto shaded = shading->ColourForEvent(event, selection.Contains(event)))
            cell.background = *shaded;
    }
    char buffer[kCellTextSize];
    if (event.Type() == EventGap) {
        cell.background = cellcolours::kGap;
        cell.foreground = cellcolours::kEmptyText;
        cell.text = event.Data() != 0 ? "<Gap" : "Gap>";
        ascii += "0 ";
        return;
    }
    ascii += static_cast<char>('0' + (event.Type() & 1));
    ascii += AsciiColumnText(buffer, event.Data(), options.asciiDotFilter);
    cell.text = DataCellText(buffer, event.Data(), options.dataFormat, options.nameControlChars);
    cell.error = event.Error();
    cell.marker = RuleColour(options.colourRules, event);
}

} // namespace

void FillDumpContent(const DumpPage& page, const DumpOptions& options, const Selection& selection,
                     const CellShading* shading, DumpContent& content)
{
    const auto rows = static_cast<std::uint32_t>(page.Rows());
    const auto columns = static_cast<std::uint32_t>(page.DataColumns());
    content.cells.resize(static_cast<std::size_t>(rows) * columns);
    content.ascii.resize(rows);
    content.labels.resize(rows);
    AddressFormat address(options.addressFormat != DumpOptions::AddressHex);
    // The address of the next cell, as DumpPage::CellAddress counts it.
    std::uint32_t next = page.Offset();
    for (std::uint32_t r = 0; r < rows; ++r) {
        std::string& ascii = content.ascii[r];
        ascii.clear();
        content.labels[r] = address.Format(next);
        for (std::uint32_t c = 0; c < columns; ++c) {
            const std::uint32_t k = r * columns + c;
            const LogEvent event = page.EventAt(k);
            FillCell(event, (r & 1) != 0, options, selection, shading, content.cells[k], ascii);
            if (event.Type() != EventGap)
                ++next;
        }
    }
}

} // namespace qvx::app::dataview
