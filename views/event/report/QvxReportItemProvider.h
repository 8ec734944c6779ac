#pragma once

#include <wx/colour.h>
#include <wx/dc.h>
#include <wx/gdicmn.h>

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
    // Called at the start of every render, before the first row.
    virtual void BeginRender() {}
};

} // namespace qvx::app::eventview
