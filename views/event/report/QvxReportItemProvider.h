#pragma once

#include <wx/colour.h>
#include <wx/dc.h>
#include <wx/gdicmn.h>

#include <cstdint>

namespace qvx::app::eventview {

// What the report list asks of its owner to draw the rows: the list stores
// no row data, it only knows the row numbers of the page it draws.
class QvxReportItemProvider {
public:
    virtual ~QvxReportItemProvider() = default;
    // One cell; false skips the rest of the row.
    virtual bool DrawCell(wxDC& dc, const wxRect& cell, const wxColour& textColour, int column, int row) = 0;
    // May fill the row over the stripe the list has just drawn (`stripe`, the
    // row's own colour, handed in rather than read back from the context);
    // true when it did.
    virtual bool DrawRowBackground(wxDC& /*dc*/, const wxRect& /*rowRect*/, const wxColour& /*stripe*/, int /*row*/)
    {
        return false;
    }
    // Called at the start of every render, before the first row, and at its
    // end, with the context the rows are drawn on.
    virtual void BeginRender(wxDC& /*dc*/) {}
    virtual void EndRender() {}
    // Changes whenever rows the list has drawn would look different now (a
    // marker set, the rows forgotten), so that the list draws its page anew
    // rather than keep rows from before.
    virtual std::uint64_t PictureVersion() const { return 0; }
};

} // namespace qvx::app::eventview
