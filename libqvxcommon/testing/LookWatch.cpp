/*
 * Counts a status bar's paint events with a bound handler and checks that a run of texts stays
 * unpainted until the windows are settled.
 */
#include "libqvxcommon/testing/LookWatch.h"

#include "libqvxcommon/testing/GuiTest.h"

#include <gtest/gtest.h>

namespace qvx::guitest {

StatusBarPaints::StatusBarPaints(wxStatusBar* bar, int field) : bar_(bar), field_(field)
{
    bar_->Bind(wxEVT_PAINT, [this](wxPaintEvent& event) {
        ++count_;
        painted_ = bar_->GetStatusText(field_);
        // Without Skip the bar's own paint handler would not run and the text would not be drawn.
        event.Skip();
    });
}

void StatusBarPaints::ExpectEachPaintedWithTheNextPaint(std::initializer_list<const char*> texts)
{
    const int first = count_;
    const char* last = nullptr;
    for (const char* text : texts) {
        const int before = count_;
        bar_->SetStatusText(text, field_);
        EXPECT_EQ(count_, before) << text << ": painted at once";
        last = text;
    }
    SettleWindows();
    EXPECT_GE(count_, first + 1);
    if (last != nullptr)
        EXPECT_EQ(painted_, last);
}

} // namespace qvx::guitest
