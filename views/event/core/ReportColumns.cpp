/*
 * Keeps the titles and pixel widths of the list's columns, converts the widths to and from a
 * colon-separated text, and finds and moves column borders for the mouse. Positions are not stored
 * but summed from the widths on each call, so a changed width shifts the columns to its right by
 * itself. Widths pass through ClampWidth wherever they come from outside.
 */
#include "views/event/core/ReportColumns.h"

#include "libqvxcommon/core/NumberText.h"

#include <algorithm>

namespace qvx::app::eventview {

namespace {

int ClampWidth(long long width)
{
    return static_cast<int>(std::clamp<long long>(width, 0, ReportColumns::kMaxWidth));
}

// Leading digits only: a sign is no digit, so "-5" reads 0.
int LeadingDigits(const std::string& token)
{
    long long value = 0;
    for (const char c : token) {
        if (c < '0' || c > '9')
            break;
        // Capping at one above the maximum in every step keeps a long run of digits from
        // overflowing; ClampWidth then brings it down to the maximum.
        value = std::min<long long>(value * 10 + (c - '0'), ReportColumns::kMaxWidth + 1LL);
    }
    return ClampWidth(value);
}

} // namespace

TitleFit FitTitle(int titleWidth, int mWidth, int columnWidth, int length)
{
    if (titleWidth + 2 < columnWidth)
        return TitleFit{true, length};
    const int m = std::max(mWidth, 1);
    // One character goes for each full M width the title is too wide, plus four more. Title 80,
    // column 50, M 10 and length 12 leave 12 - (3 + 4) = 5 characters.
    const int shown = length - ((titleWidth - columnWidth) / m + 4);
    return TitleFit{false, shown < 1 ? 0 : shown};
}

void ReportColumns::Add(const std::string& title, int width)
{
    columns_.push_back(Column{title, width < 0 ? kDefaultWidth : ClampWidth(width)});
}

int ReportColumns::Width(int column) const
{
    return column >= 0 && column < Count() ? columns_[column].width : -1;
}

int ReportColumns::Left(int column) const
{
    if (column < 0 || column >= Count())
        return 0;
    int x = 0;
    for (int i = 0; i < column; ++i)
        x += columns_[i].width;
    return x;
}

int ReportColumns::TotalWidth() const
{
    int total = 0;
    for (const Column& c : columns_)
        total += c.width;
    return total;
}

std::string ReportColumns::Title(int column) const
{
    return column >= 0 && column < Count() ? columns_[column].title : std::string();
}

bool ReportColumns::SetTitle(int column, const std::string& title)
{
    if (column < 0 || column >= Count())
        return false;
    columns_[column].title = title;
    return true;
}

bool ReportColumns::SetWidth(int column, int width, int titleWidth)
{
    if (column < 0 || column >= Count())
        return false;
    // A negative width asks for the title's width instead.
    columns_[column].width = ClampWidth(width < 0 ? titleWidth : width);
    return true;
}

std::string ReportColumns::WidthsText() const
{
    std::string text;
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        if (i > 0)
            text += ':';
        text += std::to_string(columns_[i].width);
    }
    return text;
}

// Tokens go to the columns from the left: "80::120" gives 80, 0 and 120, as an empty token reads
// 0. Columns without a token keep their width, and surplus tokens are ignored.
void ReportColumns::SetWidthsText(const std::string& text)
{
    // No text (a view started without "-c") is no token at all.
    if (text.empty())
        return;
    std::size_t start = 0;
    for (int column = 0; column < Count(); ++column) {
        const std::size_t colon = text.find(':', start);
        // Without a further colon the length wraps to a huge value, which substr cuts at the end
        // of the text.
        SetWidth(column, LeadingDigits(text.substr(start, colon - start)), 0);
        if (colon == std::string::npos)
            break;
        start = colon + 1;
    }
}

int ReportColumns::ResizeZoneAt(int x) const
{
    int left = 0;
    for (int i = 0; i < Count(); ++i) {
        const int border = left + columns_[i].width;
        // Where the zones of narrow columns overlap, the leftmost border wins.
        if (x >= border - kResizeZone && x < border + kResizeZone)
            return i;
        left = border;
    }
    return -1;
}

bool ReportColumns::DragBorder(int column, int x)
{
    if (column < 0 || column >= Count())
        return false;
    const long long width = static_cast<long long>(x) - Left(column);
    // A border dragged to or past the column's left edge changes nothing, so dragging cannot
    // shrink a column to width 0. With the left edge at 100, x 160 gives 60.
    if (width <= 0)
        return false;
    columns_[column].width = ClampWidth(width);
    return true;
}

} // namespace qvx::app::eventview
