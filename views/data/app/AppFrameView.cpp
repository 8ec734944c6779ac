// The shown part of the record: refills, scrolling, keys, gotos and the sync
// with other views.
#include "views/data/app/AppFrame.h"

#include "viewer/frame/gui/QvxToolbar.h"
#include "views/data/app/ColorsPage.h"
#include "views/data/app/InspectDialog.h"
#include "views/data/core/StatusTexts.h"
#include "views/data/core/ViewBytes.h"
#include "views/data/dump/wxDump.h"

#include <wx/intl.h>

#include <array>

namespace qvx::app::dataview {

using qvx::common::LogEvent;

namespace {

// The region shader as the cell fill asks it.
class ShaderShading : public CellShading {
public:
    explicit ShaderShading(const qvx::common::RegionShader& shader) : shader_(shader) {}
    std::optional<Rgb> ColourForEvent(const LogEvent& event, bool selected) const override
    {
        const wxColour colour = shader_.ColourForEvent(event, selected);
        if (!colour.IsOk())
            return std::nullopt;
        return ToRgb(colour);
    }

private:
    const qvx::common::RegionShader& shader_;
};

} // namespace

void AppFrame::RefreshDump()
{
    if (syncMode_ == kSyncAuto) {
        page_->FollowEnd();
    } else {
        // A record that shrank (a reset) or an offset from the arguments beyond the view.
        if (page_->Offset() > page_->LastRowStart())
            page_->SetOffset(page_->LastRowStart());
        page_->Load();
    }
    FillDump();
    UpdateThumb();
}

void AppFrame::FillDump()
{
    regionShader_->Update();
    const ShaderShading shading(*regionShader_);
    FillDumpContent(*page_, settings_, selection_, &shading, content_);
    // A goto, a match, a page or line move runs no script: its marks would sit on other bytes.
    DropStaleMarks();
    ShowContent();
    UpdateStatus();
    UpdateInspector(GetCursorEvent());
}

void AppFrame::ShowCell(int row, int column)
{
    const int columns = page_->DataColumns();
    const CellContent& cell = content_.cells[static_cast<std::size_t>(row * columns + column)];
    dump_->SetCellText(wxString::FromUTF8(cell.text), row, column);
    dump_->SetCellForeground(ToColour(cell.foreground), row, column);
    dump_->SetCellBackground(ToColour(cell.background), row, column);
    dump_->SetCellMarker(cell.marker ? ToColour(*cell.marker) : wxColour(), row, column);
    dump_->SetCellError(row, column, cell.error);
}

void AppFrame::ShowContent()
{
    // Only what looks different is handed to the dump and drawn again; a new
    // grid or font (the dump's cells back at their defaults) takes everything.
    const int columns = page_->DataColumns();
    const DumpChanges changes = dump_->GetLayoutGeneration() == shownLayout_ ? CompareDumpContent(shown_, content_)
                                                                             : DumpChanges{{}, {}, {}, true};
    if (changes.whole) {
        for (int r = 0; r < page_->Rows(); ++r) {
            dump_->SetLabel(wxDump::RowHeaders, wxString::FromUTF8(content_.labels[static_cast<std::size_t>(r)]), r);
            for (int c = 0; c < columns; ++c)
                ShowCell(r, c);
            dump_->SetCellText(wxString::FromUTF8(content_.ascii[static_cast<std::size_t>(r)]), r, columns);
        }
        dump_->Redraw();
    } else {
        for (const std::uint32_t row : changes.labelRows) {
            dump_->SetLabel(wxDump::RowHeaders, wxString::FromUTF8(content_.labels[row]), static_cast<int>(row));
            dump_->MarkLabelDirty(static_cast<int>(row));
        }
        for (const std::uint32_t k : changes.cells) {
            const int row = static_cast<int>(k) / columns;
            const int column = static_cast<int>(k) % columns;
            ShowCell(row, column);
            dump_->MarkDirty(row, column, true);
        }
        for (const std::uint32_t row : changes.asciiRows) {
            dump_->SetCellText(wxString::FromUTF8(content_.ascii[row]), static_cast<int>(row), columns);
            dump_->MarkDirty(static_cast<int>(row), columns, true);
        }
        // Also the cursor's cells, when it moved since the last drawing.
        dump_->PaintNow();
    }
    shown_ = content_;
    shownLayout_ = dump_->GetLayoutGeneration();
}

LogEvent AppFrame::GetCursorEvent() const
{
    return page_->EventAt(static_cast<std::uint32_t>(dump_->GetCursorIndex()));
}

std::uint32_t AppFrame::GetCursorAddress() const
{
    return page_->CellAddress(static_cast<std::uint32_t>(dump_->GetCursorIndex()));
}

void AppFrame::UpdateStatus()
{
    if (following_) {
        statusPace_.Request();
        if (!statusPace_.TakeDue(RefillPace::Clock::now()))
            return;
    }
    const LogEvent cursor = GetCursorEvent();
    // A field is set only when its text changes: each setting paints the field again.
    const auto show = [this](const wxString& text, int field) {
        if (statusBar_->GetStatusText(field) != text)
            SetStatusText(text, field);
    };
    if (!cursor.IsValid()) {
        show(_("Invalid"), 0);
        show(wxEmptyString, 1);
        return;
    }
    show(wxString::FromUTF8(PositionStatusText(cursor, GetCursorAddress(), settings_.addressFormat)), 0);
    show(wxString::FromUTF8(SelectionStatusText(selection_, view_)), 1);
}

void AppFrame::UpdateInspector(const LogEvent& event)
{
    if (inspector_ != nullptr)
        inspector_->ShowEvent(event, view_);
}

std::uint32_t AppFrame::ScrollUnitRows() const
{
    // Scroll bar positions are ints: very long views scroll in steps of several rows.
    const std::uint64_t rows = GetViewCount() / static_cast<std::uint32_t>(page_->DataColumns()) + 1;
    return static_cast<std::uint32_t>(rows / (std::uint64_t{1} << 30) + 1);
}

void AppFrame::UpdateScrollBars()
{
    const auto columns = static_cast<std::uint32_t>(page_->DataColumns());
    const std::uint32_t unit = ScrollUnitRows();
    const int range = static_cast<int>((GetViewCount() / columns + 1) / unit);
    const int rows = page_->Rows();
    // Set again only when they change: each setting redraws a bar.
    const std::array<int, 7> bars{static_cast<int>(page_->Offset() / columns / unit),
                                  rows,
                                  range,
                                  dump_->GetScrollOffset().x,
                                  dump_->GetClientSize().x,
                                  dump_->GetVirtualWidth(),
                                  verticalBar_->GetThumbPosition()};
    if (bars == shownBars_)
        return;
    shownBars_ = bars;
    verticalBar_->SetScrollbar(bars[0], rows, range, std::max(1, rows - 1));
    const int width = bars[4];
    horizontalBar_->SetScrollbar(bars[3], width, std::max(width, bars[5]), width);
    shownBars_[6] = verticalBar_->GetThumbPosition();
}

void AppFrame::UpdateThumb()
{
    const auto position =
        static_cast<int>(page_->Offset() / static_cast<std::uint32_t>(page_->DataColumns()) / ScrollUnitRows());
    if (position != verticalBar_->GetThumbPosition())
        verticalBar_->SetThumbPosition(position);
}

void AppFrame::LineUp()
{
    MovedBack(page_->LineUp());
    RequestRedraw();
}

void AppFrame::LineDown()
{
    page_->LineDown();
    RequestRedraw();
}

void AppFrame::PageUp()
{
    MovedBack(page_->PageUp());
    RequestRedraw();
}

void AppFrame::PageDown()
{
    page_->PageDown();
    RequestRedraw();
}

void AppFrame::OnScroll(wxScrollEvent& event)
{
    if (event.GetEventObject() == horizontalBar_) {
        dump_->SetScrollOffset(event.GetPosition(), 0);
        return;
    }
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_SCROLL_LINEUP) {
        LineUp();
    } else if (type == wxEVT_SCROLL_LINEDOWN) {
        LineDown();
    } else {
        const std::uint32_t before = page_->Offset();
        const std::uint64_t rows =
            std::uint64_t{static_cast<std::uint32_t>(std::max(0, event.GetPosition()))} * ScrollUnitRows();
        const std::uint64_t offset = rows * static_cast<std::uint32_t>(page_->DataColumns());
        page_->SetOffset(static_cast<std::uint32_t>(std::min<std::uint64_t>(offset, page_->LastRowStart())));
        MovedBack(page_->Offset() < before);
        page_->Load();
        FillDump();
        UpdateScrollBars();
    }
}

void AppFrame::OnKeyDown(wxKeyEvent& event)
{
    const int key = event.GetKeyCode();
    if (event.ControlDown() && (key == WXK_END || key == WXK_NUMPAD_END)) {
        GotoLastByte();
    } else if (event.ControlDown() && (key == WXK_HOME || key == WXK_NUMPAD_HOME)) {
        GotoFirstByte();
    } else if (key == WXK_PAGEUP || key == WXK_NUMPAD_PAGEUP) {
        PageUp();
    } else if (key == WXK_PAGEDOWN || key == WXK_NUMPAD_PAGEDOWN) {
        PageDown();
    }
    event.Skip();
}

void AppFrame::GotoFirstByte()
{
    const LogEvent first = page_->FirstByte();
    if (first.IsValid())
        GotoEvent(first);
}

void AppFrame::GotoLastByte()
{
    const LogEvent last = page_->LastByte();
    if (last.IsValid())
        GotoEvent(last);
}

void AppFrame::CentreCursorOn(std::uint32_t address)
{
    const std::uint32_t before = page_->Offset();
    const std::uint32_t cell = page_->CentreAddress(address);
    MovedBack(page_->Offset() < before);
    dump_->SetCursorIndex(static_cast<int>(std::min<std::uint32_t>(cell, page_->VisibleBytes() - 1)));
    dump_->EnsureVisible(dump_->GetCursorRow(), dump_->GetCursorColumn());
    FillDump();
    UpdateThumb();
}

void AppFrame::GotoEvent(const LogEvent& event)
{
    // A gap marker stands for its nearest byte; another input's byte for the
    // view's next byte after it.
    const LogEvent byte = page_->NearestByte(event);
    if (!IsDataEvent(byte))
        return;
    CentreCursorOn(ViewBytesBefore(byte, view_));
}

void AppFrame::OnSyncSelection(const LogEvent& first, const LogEvent& second)
{
    if (syncMode_ == kSyncFollow)
        FollowPublication(first, second);
    // The script sees every publication, whatever the mode, so that its
    // output speaks of the position the other views show.
    RunScript();
}

void AppFrame::FollowPublication(const LogEvent& first, const LogEvent& second)
{
    if (!IsDataEvent(first)) {
        OnGotoTime(static_cast<std::int64_t>(first.Timestamp()));
        return;
    }
    if (IsDataEvent(second)) {
        selection_.Clear();
        selection_.SetStart(first);
        selection_.SetEnd(second);
        UpdateCommandStates();
    }
    // Another input's byte has another address here: the byte its time lands on.
    const LogEvent byte = page_->ByteForEvent(first);
    if (byte.IsValid())
        GotoEvent(byte);
}

void AppFrame::OnGotoTime(const std::int64_t& ns)
{
    if (syncMode_ != kSyncFollow || ns < 0)
        return;
    const LogEvent byte = page_->ByteAtTime(static_cast<std::uint64_t>(ns) + 1);
    if (byte.IsValid())
        GotoEvent(byte);
}

void AppFrame::OnSize(wxSizeEvent& event)
{
    // Below 500 x 300 the children keep the layout they had.
    if (event.GetSize().x >= 500 && event.GetSize().y >= 300)
        event.Skip();
}

void AppFrame::OnDumpResized(wxDumpEvent& event)
{
    page_->SetGrid(event.gridRows, event.gridColumns - 1);
    RefreshDump();
    UpdateScrollBars();
}

} // namespace qvx::app::dataview
