#pragma once

#include "views/data/core/Selection.h"

#include <utility>

namespace qvx::app::dataview {

// The selection as the script gets it: the per-view numbers of the view's first and
// last byte inside it. An end that is a byte of the other input (the selection of
// view A+B seen in view A) stands for the nearest byte of the view inside the
// selection; {-1, -1} for an incomplete selection or one that holds no byte of the view.
std::pair<long long, long long> SelectionInView(const Selection& selection, int view);

} // namespace qvx::app::dataview
