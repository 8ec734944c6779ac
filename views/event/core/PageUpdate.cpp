#include "views/event/core/PageUpdate.h"

#include <algorithm>

namespace qvx::app::eventview {

PageUpdate PlanPageUpdate(int drawnTop, int drawnCount, int top, int count, int pageRows)
{
    PageUpdate update;
    update.shift = top - drawnTop;
    if (pageRows <= 0 || count < drawnCount || update.shift < 0 || update.shift >= pageRows) {
        update.whole = true;
        update.shift = 0;
        return update;
    }
    // Page rows below what the old page showed, and rows that were past the
    // end of the record then, are new; the first of either starts the band.
    const int firstScrolledIn = pageRows - update.shift;
    const int firstNew = count > drawnCount ? drawnCount - top : pageRows;
    update.firstRow = std::clamp(std::min(firstScrolledIn, firstNew), 0, pageRows);
    return update;
}

} // namespace qvx::app::eventview
