#include "views/data/script/SelectionInView.h"

#include "views/data/core/ViewBytes.h"

namespace qvx::app::dataview {

std::pair<long long, long long> SelectionInView(const Selection& selection, int view)
{
    constexpr std::pair<long long, long long> none{-1, -1};
    if (!selection.IsComplete() || !IsDataEvent(selection.Start()) || !IsDataEvent(selection.End()))
        return none;
    // The start's number is that of the view's next byte when it is not one itself.
    const long long first = ViewBytesBefore(selection.Start(), view);
    const long long after =
        static_cast<long long>(ViewBytesBefore(selection.End(), view)) + (IsViewByte(selection.End(), view) ? 1 : 0);
    if (after <= first)
        return none;
    return {first, after - 1};
}

} // namespace qvx::app::dataview
