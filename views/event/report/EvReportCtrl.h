#pragma once

#include "views/event/report/QvxReportCtrl.h"

#include <cstdint>

namespace qvx::app::eventview {

// The event view's list: "Type", "Number", "Timestamp", "dt" and
// "Alteration" (as wide as their longest texts), then one column per line ("COL0".."COL7", 60 pixels), whose
// titles the view replaces by the signal names.
class EvReportCtrl : public QvxReportCtrl {
public:
    // Two 16-pixel icons from the left, the time marker's 20 pixels from the right.
    static constexpr int kTypeColumnWidth = 60;
    // A record file holds 4 GiB of 24-byte events at most: numbers 0 to this one.
    static constexpr std::uint32_t kLargestEventNumber = 178956969;
    EvReportCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                 const wxSize& size = wxDefaultSize, long style = wxBORDER_NONE | kVerticalLines);
};

} // namespace qvx::app::eventview
