#pragma once

#include "libqvxcommon/core/LogEvent.h"
#include "libqvxcommon/core/LogInfo.h"
#include "libqvxcommon/gui/EventColourTable.h"
#include "libqvxcommon/ipc/SharedArray.h"
#include "libqvxcommon/ipc/SharedType.h"
#include "views/event/core/EventCells.h"
#include "views/event/core/RowEvents.h"
#include "views/event/report/CellCanvas.h"
#include "views/event/report/QvxReportItemProvider.h"

#include <memory>

namespace qvx::app::eventview {

// Draws the rows of the event list: row i is event i of the shared record.
// A row's background takes the colours of the visible regions around its
// time; its cells are the icons, the number, the time, the time to the row
// above, the change text and a level trace per line. It also holds the view's
// time marker (a row, -1 for none). Each row's events are read once per
// render (RowEventCache); rows past the end of the record are neither tinted
// nor drawn.
class EvReportItemProvider : public QvxReportItemProvider {
public:
    using EventArray = qvx::ipc::SharedArray<qvx::common::LogEvent>;
    using InfoHolder = qvx::ipc::SharedType<qvx::common::LogInfo>;

    EvReportItemProvider(EventArray& events, const InfoHolder& info);

    void SetTimeMarker(int row)
    {
        marker_ = row;
        ++version_;
    }
    int GetTimeMarker() const { return marker_; }
    void ClearTimeMarker()
    {
        marker_ = -1;
        ++version_;
    }

    // Event `row` of the record, or an event of type 255 when it holds no such row.
    qvx::common::LogEvent GetEvent(int row);
    // Forgets the rows read (a record reset).
    void ForgetRows()
    {
        cache_.Forget();
        ++version_;
    }
    const RowEventCache& Cache() const { return cache_; }
    const TextLayouts& Layouts() const { return layouts_; }

    void BeginRender(wxDC& dc) override;
    void EndRender() override;
    std::uint64_t PictureVersion() const override { return version_; }
    bool DrawRowBackground(wxDC& dc, const wxRect& rowRect, const wxColour& stripe, int row) override;
    bool DrawCell(wxDC& dc, const wxRect& cell, const wxColour& textColour, int column, int row) override;

private:
    void DrawIcons(wxDC& dc, CellCanvas& canvas, const wxRect& cell, const LogEvent& event, int row);
    void DrawLevelTrace(CellCanvas& canvas, const wxRect& cell, const wxColour& colour, int code);

    EventArray& events_;
    const InfoHolder& info_;
    qvx::common::RegionShader shader_;
    RowEventCache cache_;
    SignalNames names_;
    std::unique_ptr<CellCanvas> canvas_; // while a render runs
    TextLayouts layouts_; // the dt and alteration texts, across renders
    int marker_ = -1;
    std::uint64_t version_ = 0;
};

} // namespace qvx::app::eventview
