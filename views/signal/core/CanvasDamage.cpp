/*
 * Compares what the wave area last drew with what it would draw next and reduces the differences
 * to column ranges. CompareWaves fills one span per recorded line, one per box channel and one
 * shared by the rows; RowSpan then joins those that a given row shows. Each span is a single
 * half-open range, so two distant changes also take in the unchanged columns between them.
 * WaveBoxes::Take holds its own copy of a box list, which BoxChanges later compares.
 */
#include "views/signal/core/CanvasDamage.h"

#include <algorithm>

namespace qvx::app::signal {

namespace {

// The name counts too, so a renamed region differs even when its columns stay the same.
bool SameRegion(const CanvasRegion& a, const CanvasRegion& b)
{
    return a.visible == b.visible && a.first == b.first && a.last == b.last && a.name == b.name;
}

// The columns a box covers: its fill, its label (which may stand out to the
// right) and a column either side for the fill's edge.
ColumnSpan BoxColumns(const DataFrameBox& box, bool labelled, const WaveReach& reach)
{
    // With x 100, width 10 and a label reach of 40, a labelled box gives [99, 141), an unlabelled
    // one [99, 111).
    const std::int32_t right = box.x + std::max(box.width, labelled ? reach.label : 0);
    return {box.x - 1, right + 1};
}

// Boxes are paired by index, not by position in time. One box inserted at the front therefore
// makes the later pairs differ too, which widens the span but misses no change.
ColumnSpan BoxChanges(const WaveBoxes& drawn, const WaveBoxes& next, std::int32_t columns, const WaveReach& reach)
{
    ColumnSpan span;
    // Both values belong to the whole list, so a change in either touches every box.
    if (drawn.opacity != next.opacity || drawn.characterWidth != next.characterWidth) {
        span.Add(0, columns);
        return span;
    }
    auto labelled = [](const WaveBoxes& list, const DataFrameBox& box) {
        return box.width > DataFrameBoxes::kSeparateWidth && list.characterWidth > DataFrameBoxes::kSeparateWidth;
    };
    const std::size_t common = std::min(drawn.boxes.size(), next.boxes.size());
    for (std::size_t i = 0; i < common; ++i) {
        const DataFrameBox& a = drawn.boxes[i];
        const DataFrameBox& b = next.boxes[i];
        if (a == b)
            continue;
        const bool labelA = labelled(drawn, a), labelB = labelled(next, b);
        // Only a labelled box shows its value.
        const bool sameLabel = !labelA || (a.value == b.value && a.error == b.error);
        // With the left edge and the label unchanged, the columns up to the shorter end can stay
        // as drawn.
        if (a.x == b.x && labelA == labelB && sameLabel) {
            // A box that grew or shrank: only its right end and the corners there.
            const std::int32_t shorter = a.x + std::min(a.width, b.width);
            const std::int32_t longer = a.x + std::max(a.width, b.width);
            // With x 100, widths 50 and 60 and a corner of 4, this adds [145, 161). The max keeps
            // a box narrower than its corner from reaching further left than its own edge column.
            span.Add(std::max(a.x, shorter - reach.corner) - 1, longer + 1);
            continue;
        }
        // The old place must be cleared and the new one drawn, so both are added.
        span.Add(BoxColumns(a, labelA, reach));
        span.Add(BoxColumns(b, labelB, reach));
    }
    // At most one of these two loops runs: boxes that are gone, or boxes that are new.
    for (std::size_t i = common; i < drawn.boxes.size(); ++i)
        span.Add(BoxColumns(drawn.boxes[i], labelled(drawn, drawn.boxes[i]), reach));
    for (std::size_t i = common; i < next.boxes.size(); ++i)
        span.Add(BoxColumns(next.boxes[i], labelled(next, next.boxes[i]), reach));
    return span;
}

} // namespace

void ColumnSpan::Add(std::int32_t from, std::int32_t to)
{
    if (to <= from)
        return;
    // The numbers of an empty span mean nothing; taking the minimum with its default 0 would
    // stretch the result to column 0.
    if (IsEmpty()) {
        first = from;
        end = to;
        return;
    }
    first = std::min(first, from);
    end = std::max(end, to);
}

// No overlap gives the default span, so that empty results compare equal.
ColumnSpan ColumnSpan::Within(std::int32_t from, std::int32_t to) const
{
    ColumnSpan cut{std::max(first, from), std::min(end, to)};
    return cut.IsEmpty() ? ColumnSpan{} : cut;
}

void WaveBoxes::Take(const DataFrameBoxes* list)
{
    // Opacity and character width are reset as well, so two contents without a list compare equal.
    if (list == nullptr) {
        boxes.clear();
        opacity = 0;
        characterWidth = 0;
        return;
    }
    boxes = list->Boxes();
    opacity = list->Opacity();
    characterWidth = list->CharacterWidth();
}

ColumnSpan WaveDamage::RowSpan(int line, bool boxesA, bool boxesB) const
{
    // The mask brings any line into 0 to 7 (9 reads trace 1), which needs kLines to be at least 8.
    ColumnSpan span = traces[static_cast<std::size_t>(line & 7)];
    span.Add(everyRow);
    if (boxesA)
        span.Add(boxes[0]);
    if (boxesB)
        span.Add(boxes[1]);
    return span;
}

WaveDamage CompareWaves(const WaveContent& drawn, const WaveContent& next, std::int32_t columns,
                        const WaveReach& reach)
{
    WaveDamage damage;
    // The picture's lines are read only up to kColumns, even when the wave area is wider.
    const int traced = std::clamp(columns, 0, SignalPicture::kColumns);
    for (int line = 0; line < SignalPicture::kLines; ++line) {
        const LevelRange* a = drawn.picture.Line(line);
        const LevelRange* b = next.picture.Line(line);
        const auto differs = [&](int c) { return !(a[c] == b[c]); };
        int first = 0;
        while (first < traced && !differs(first))
            ++first;
        if (first == traced)
            continue;
        int last = traced - 1;
        // Column `first` is known to differ, so the scan can stop there. If columns 3 and 7
        // differ, the span is [3, 8).
        while (last > first && !differs(last))
            --last;
        damage.traces[static_cast<std::size_t>(line)] = {first, last + 1};
    }

    for (int channel = 0; channel < 2; ++channel)
        damage.boxes[static_cast<std::size_t>(channel)] =
            BoxChanges(drawn.boxes[static_cast<std::size_t>(channel)], next.boxes[static_cast<std::size_t>(channel)],
                       columns, reach)
                .Within(0, columns);

    ColumnSpan& every = damage.everyRow;
    // A cursor that moves from 10 to 200 gives [10, 201), as both columns go into the same span.
    const auto column = [&every](std::int32_t c) { every.Add(c, c + 1); };
    for (int i = 0; i < 2; ++i)
        if (drawn.markers[static_cast<std::size_t>(i)] != next.markers[static_cast<std::size_t>(i)]) {
            column(drawn.markers[static_cast<std::size_t>(i)]);
            column(next.markers[static_cast<std::size_t>(i)]);
        }
    damage.cursor1Moved = drawn.markers[0] != next.markers[0];
    // While the sync marker is hidden in both contents, a change of its position needs no drawing.
    if (drawn.syncShown != next.syncShown || (next.syncShown && drawn.markers[2] != next.markers[2])) {
        if (drawn.syncShown)
            column(drawn.markers[2]);
        if (next.syncShown)
            column(next.markers[2]);
    }
    if (drawn.markers[3] != next.markers[3]) {
        // The data end is drawn in the column before its marker, when there is one.
        if (drawn.markers[3] > 0)
            column(drawn.markers[3] - 1);
        if (next.markers[3] > 0)
            column(next.markers[3] - 1);
    }
    // Regions are compared slot by slot. Their last column is inclusive, hence the + 1, and a
    // region that is now hidden still adds its old columns so that it gets cleared.
    for (std::size_t i = 0; i < drawn.regions.size(); ++i) {
        const CanvasRegion& a = drawn.regions[i];
        const CanvasRegion& b = next.regions[i];
        if (SameRegion(a, b))
            continue;
        if (a.visible)
            every.Add(a.first, a.last + 1);
        if (b.visible)
            every.Add(b.first, b.last + 1);
    }
    // The cut comes after all additions, since markers may lie outside the wave area.
    every = every.Within(0, columns);
    return damage;
}

} // namespace qvx::app::signal
