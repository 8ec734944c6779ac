/*
 * Builds the two status bar texts, one from an event and its address and the other from a
 * selection's end times and byte count, and returns early when there is no position or no complete
 * selection to describe.
 */
#include "views/data/core/StatusTexts.h"

#include "libqvxcommon/core/TimeSpan.h"
#include "libqvxcommon/files/Catalogue.h"
#include "views/data/core/AddressFormat.h"
#include "views/data/core/Selection.h"

namespace qvx::app::dataview {

using qvx::common::Translated;

std::string PositionStatusText(const qvx::common::LogEvent& event, std::uint32_t address, int addressFormat)
{
    if (!event.IsValid())
        return Translated(kInvalidPosition);
    AddressFormat format(addressFormat != 0);
    std::string text = Translated("Pos: ");
    text += format.Format(address);
    text += Translated(" Time: ");
    qvx::common::TimeSpanNs span(0, static_cast<std::int64_t>(event.Timestamp()));
    text += span.ToText();
    return text;
}

std::string SelectionStatusText(const Selection& selection, int view)
{
    if (!selection.IsComplete())
        return {};
    const std::int64_t start = static_cast<std::int64_t>(selection.Start().Timestamp());
    const std::int64_t end = static_cast<std::int64_t>(selection.End().Timestamp());
    // The difference is taken in signed 64 bits: ends at 1500 and 4000 give a span of 2500.
    qvx::common::TimeSpanNs span(0, end - start);
    std::string text = Translated("Selected time: ");
    text += span.ToText();
    text += Translated(", Count: ");
    // The time is the same whichever view asks, but the count follows the view.
    text += std::to_string(SelectedCount(selection, view));
    return text;
}

} // namespace qvx::app::dataview
