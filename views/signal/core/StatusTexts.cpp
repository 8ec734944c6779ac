/*
 * Formats the window start, ten-column width, cursors and cursor difference as the five status bar
 * texts. Times are written by TimeSpanNs through DurationText, and nothing is kept between calls.
 */
#include "views/signal/core/StatusTexts.h"

#include "libqvxcommon/core/TimeSpan.h"

#include <cstdio>

namespace qvx::app::signal {

std::string DurationText(std::int64_t ns)
{
    qvx::common::TimeSpanNs span(0, ns);
    return span.ToText();
}

StatusFields MakeStatusFields(std::int64_t start, std::int64_t timeBase, std::int64_t cursor1, std::int64_t cursor2,
                              bool differenceAsBitRate, const std::string& bps)
{
    StatusFields fields;
    fields.text[0] = "t0: " + DurationText(start);
    fields.text[1] = "dt: " + DurationText(10 * timeBase);
    fields.text[2] = "c1: " + DurationText(cursor1);
    fields.text[3] = "c2: " + DurationText(cursor2);
    if (differenceAsBitRate) {
        // The distance without its sign, in seconds: 104,167 ns gives 9599.97, as %g writes six
        // significant digits. Equal cursors would divide by zero and take the "?" branch. bps is
        // appended as it is, so it brings its own leading space.
        const double d = static_cast<double>(cursor2 > cursor1 ? cursor2 - cursor1 : cursor1 - cursor2) / 1e9;
        if (d > 0) {
            char text[64];
            std::snprintf(text, sizeof text, "%g", 1 / d);
            fields.text[4] = text + bps;
        } else {
            fields.text[4] = "?";
        }
    } else {
        // The duration carries its own sign, and none on equal cursors.
        fields.text[4] = "c2-c1: " + DurationText(cursor2 - cursor1);
    }
    return fields;
}

} // namespace qvx::app::signal
