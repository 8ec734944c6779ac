#pragma once

#include <string>
#include <vector>

namespace qvx::app::eventview {

// How a column title fits into its column: the whole title, its first
// `characters` followed by "... ", or only "..." (characters 0).
struct TitleFit {
    bool whole = true;
    int characters = 0;
};
// From the widths the drawing context measures: the title's, that of "m"
// and the column's; `length` is the title's number of characters.
TitleFit FitTitle(int titleWidth, int mWidth, int columnWidth, int length);

// The columns of the report list: titles and widths, their positions, the
// width text that travels as the view's "-c" option, and the header's
// resize zones. Widths read from outside are clamped to 0 .. kMaxWidth, so
// a hostile argument text cannot make a column that no window can hold.
class ReportColumns {
public:
    static constexpr int kMaxWidth = 10000;
    static constexpr int kDefaultWidth = 80;
    // Half the width of the zone around a column's right border that starts a resize.
    static constexpr int kResizeZone = 2;

    // A negative width becomes kDefaultWidth.
    void Add(const std::string& title, int width);
    int Count() const { return static_cast<int>(columns_.size()); }
    // -1 for an index outside the columns.
    int Width(int column) const;
    // The sum of the widths before the column (its left edge); 0 outside.
    int Left(int column) const;
    int TotalWidth() const;
    // Empty for an index outside.
    std::string Title(int column) const;
    bool SetTitle(int column, const std::string& title);
    // Only for 0 <= column < Count(); a negative width becomes titleWidth
    // (the title's measured width + 4). False when the index is refused.
    bool SetWidth(int column, int width, int titleWidth);

    // "80:80:..." ; empty without columns.
    std::string WidthsText() const;
    // Token i (split at ":", empty tokens included) by the leading-digits rule
    // (no digits: 0) as the width of column i; tokens beyond the columns change
    // nothing. Clamped to 0 .. kMaxWidth.
    void SetWidthsText(const std::string& text);

    // The first column whose resize zone (kResizeZone either side of its right
    // border) holds x (in header coordinates), or -1.
    int ResizeZoneAt(int x) const;
    // A drag of the column's right border to x: its width becomes x - its left
    // edge when that is above 0 (true); otherwise nothing changes (false).
    bool DragBorder(int column, int x);

private:
    struct Column {
        std::string title;
        int width;
    };
    std::vector<Column> columns_;
};

} // namespace qvx::app::eventview
