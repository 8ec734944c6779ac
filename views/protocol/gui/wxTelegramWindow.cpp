#include "views/protocol/gui/wxTelegramWindow.h"

#include "libqvxcommon/core/AppConstants.h"
#include "libqvxcommon/core/TextEncoding.h"
#include "libqvxcommon/gui/ColourBlend.h"
#include "viewer/frame/gui/wxVirtualMemoryDC.h"
#include "views/protocol/core/EventSource.h"
#include "views/protocol/core/SequenceList.h"
#include "views/protocol/core/Telegram.h"
#include "views/protocol/core/TelegramExport.h"
#include "views/protocol/core/TemplateRenderer.h"
#include "views/protocol/view/RowCells.h"

#include <wx/dcclient.h>
#include <wx/intl.h>
#include <wx/menu.h>
#include <wx/renderer.h>
#include <wx/settings.h>

#include <algorithm>

namespace qvx::protocol {

wxDEFINE_EVENT(wxEVT_TELEGRAM_SELECTED, wxCommandEvent);
wxDEFINE_EVENT(wxEVT_TELEGRAM_ERROR, wxCommandEvent);
wxDEFINE_EVENT(wxEVT_TELEGRAM_TO_REGION, wxCommandEvent);

namespace {

const int kStartSelection = wxNewId();
const int kEndSelection = wxNewId();
const int kCopyAsRegion = wxNewId();

wxColour RgbColour(std::int32_t rgb)
{
    return wxColour(static_cast<unsigned char>((rgb >> 16) & 0xFF), static_cast<unsigned char>((rgb >> 8) & 0xFF),
                    static_cast<unsigned char>(rgb & 0xFF));
}

wxString PrefixLabel(int bit)
{
    switch (bit) {
        case kPrefixNumber: return _("Number");
        case kPrefixTime: return _("Time (s)");
        case kPrefixDateTime: return _("Date/Time");
        case kPrefixLength: return _("Length (s)");
        case kPrefixDistance: return _("Distance (s)");
        default: return {};
    }
}

} // namespace

wxTelegramWindow::wxTelegramWindow(wxWindow* parent, wxWindowID id, EventSource& events,
                                   qvx::ipc::SharedType<qvx::common::LogInfo>* info, const SequenceList& list,
                                   TemplateRenderer& renderer)
    : wxControl(parent, id, wxDefaultPosition, wxDefaultSize,
                wxSUNKEN_BORDER | wxVSCROLL | wxHSCROLL | wxALWAYS_SHOW_SB | wxWANTS_CHARS, wxDefaultValidator,
                "control"),
      buffer_(10, 10), events_(events), info_(info), list_(list), renderer_(renderer)
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    wxControl::SetFont(wxFont(10, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL));
    SetBackgroundColour(*wxWHITE);
    for (auto& region : regions_)
        region.Clear();
    rowHeight_ = MeasureRowHeight();
    virtualWidth_ = GetClientSize().x;
    UpdateScrollbars();

    Bind(wxEVT_KEY_DOWN, &wxTelegramWindow::OnKeyDown, this);
    Bind(wxEVT_CHAR, &wxTelegramWindow::OnChar, this);
    Bind(wxEVT_LEFT_DOWN, &wxTelegramWindow::OnLeftDown, this);
    Bind(wxEVT_RIGHT_DOWN, &wxTelegramWindow::OnRightDown, this);
    Bind(wxEVT_MOUSEWHEEL, &wxTelegramWindow::OnMouseWheel, this);
    Bind(wxEVT_PAINT, &wxTelegramWindow::OnPaint, this);
    Bind(wxEVT_SIZE, &wxTelegramWindow::OnSize, this);
    Bind(wxEVT_MENU, &wxTelegramWindow::OnMenuCommand, this, kStartSelection);
    Bind(wxEVT_MENU, &wxTelegramWindow::OnMenuCommand, this, kEndSelection);
    Bind(wxEVT_MENU, &wxTelegramWindow::OnMenuCommand, this, kCopyAsRegion);
    for (const auto type : {wxEVT_SCROLLWIN_LINEUP, wxEVT_SCROLLWIN_LINEDOWN, wxEVT_SCROLLWIN_PAGEUP,
                            wxEVT_SCROLLWIN_PAGEDOWN, wxEVT_SCROLLWIN_THUMBTRACK, wxEVT_SCROLLWIN_THUMBRELEASE})
        Bind(type, &wxTelegramWindow::OnScroll, this);
}

wxTelegramWindow::~wxTelegramWindow() = default;

bool wxTelegramWindow::SetFont(const wxFont& font)
{
    rowHeight_ = 0;
    return wxControl::SetFont(font);
}

int wxTelegramWindow::Count() const
{
    return static_cast<int>(std::min<std::size_t>(list_.entries.size(), INT32_MAX));
}

int wxTelegramWindow::VisibleRows() const
{
    return rowHeight_ > 0 ? GetClientSize().y / rowHeight_ : 0;
}

int wxTelegramWindow::MeasureRowHeight()
{
    wxBitmap scratch(100, 100);
    wxMemoryDC dc(scratch);
    dc.SetFont(GetFont());
    const int lines = ProcessBoxSettings().lineCount;
    measuredLineCount_ = lines;
    const wxSize box = DrawBox(dc, 0, 0, "$", "$", 0, 0xFFFFFF, -1);
    dc.SelectObject(wxNullBitmap);
    return std::max(1, box.y + lines);
}

void wxTelegramWindow::Update()
{
    UpdateScrollbars();
    Redraw();
}

void wxTelegramWindow::Redraw()
{
    RedrawBuffer();
    Refresh(false);
}

void wxTelegramWindow::RedrawBuffer()
{
    const wxSize client = GetClientSize();
    if (client.x <= 0 || client.y <= 0)
        return;
    if (buffer_.GetWidth() != client.x || buffer_.GetHeight() != client.y)
        buffer_ = wxBitmap(client.x, client.y);
    {
        qvx::app::wxVirtualMemoryDC dc(buffer_);
        dc.SetOrigin(origin_);
        dc.SetBackground(wxBrush(GetBackgroundColour()));
        dc.Clear();
        dc.SetFont(GetFont());
        PaintRows(dc);
    }
    SetScrollbar(wxHORIZONTAL, GetScrollPos(wxHORIZONTAL), client.x, std::max(virtualWidth_, client.x), true);
}

void wxTelegramWindow::PaintRows(wxDC& dc)
{
    if (rowHeight_ == 0 || measuredLineCount_ != ProcessBoxSettings().lineCount)
        rowHeight_ = MeasureRowHeight();
    const int lines = measuredLineCount_;
    const int margin = lines;
    const wxSize client = GetClientSize();
    const double characterTime = info_ != nullptr ? (*info_)->GetCharacterTime() : 0.0;
    const std::uint32_t startTime = info_ != nullptr ? (*info_)->GetRecordStartTime() : 0;
    const std::int32_t startOffset = info_ != nullptr ? (*info_)->GetStartTimeOffset() : 0;
    int row = FirstVisibleRow();
    Telegram previous;
    if (row > 0 && row - 1 < Count()) {
        const Sequence& before = list_.entries[static_cast<std::size_t>(row - 1)];
        previous = Telegram(events_, before.first, before.last, row, characterTime);
    }
    const auto [selFirst, selLast] = std::minmax(anchor_, end_);
    int widest = 0;
    for (int y = 0; y < client.y && row < Count(); y += rowHeight_, ++row) {
        const Sequence& entry = list_.entries[static_cast<std::size_t>(row)];
        Telegram telegram(events_, entry.first, entry.last, row + 1, characterTime);
        if (!renderer_.CallOut(telegram, previous, list_, events_, legacy_, filter_)) {
            wxCommandEvent error(wxEVT_TELEGRAM_ERROR, GetId());
            error.SetString(qvx::common::Utf8OrLatin1ToWx(renderer_.GetError()));
            error.SetEventObject(this);
            ProcessWindowEvent(error);
            return;
        }
        const wxRect rowRect(0, y, std::max(virtualWidth_, client.x), rowHeight_);
        dc.SetPen(*wxTRANSPARENT_PEN);
        wxColour shade;
        if (RegionColourForRow(telegram, shade)) {
            dc.SetBrush(wxBrush(shade));
            dc.DrawRectangle(rowRect);
        }
        if (selFirst >= 0 && row >= selFirst && row <= selLast) {
            dc.SetBrush(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT)));
            dc.DrawRectangle(rowRect);
        }
        if (row == current_)
            wxRendererNative::Get().DrawItemSelectionRect(this, dc, rowRect, wxCONTROL_CURRENT | wxCONTROL_SELECTED);

        int x = 0;
        const bool open = list_.IsOpen(static_cast<std::size_t>(row), telegram.Input());
        for (const PrefixCell& cell : PrefixCells(telegram, previous, prefix_, open, startTime, startOffset)) {
            const wxString label = PrefixLabel(cell.bit);
            x += DrawPrefixCell(dc, x, y + margin, telegram.Input(), label + "\n" + wxString::FromUTF8(cell.value),
                                cell.minimumDigits)
                     .x;
        }
        const BoxSettings& settings = ProcessBoxSettings();
        for (const TemplateBox& box : renderer_.GetBoxes()) {
            const BoxColours colours = ResolveBoxColours(box, settings);
            x += DrawBox(dc, x, y + margin, qvx::common::Utf8OrLatin1ToWx(ShownBoxText(box.text, lines)),
                         qvx::common::Utf8OrLatin1ToWx(ShownBoxText(box.caption, 2)), colours.fg, colours.bg, box.width)
                     .x;
        }
        widest = std::max(widest, x);
        previous = std::move(telegram);
    }
    virtualWidth_ = std::max(client.x, widest);
}

wxSize wxTelegramWindow::DrawPrefixCell(wxDC& dc, int x, int y, int input, const wxString& text, int minimumDigits)
{
    dc.SetFont(GetFont());
    const int lineHeight = dc.GetTextExtent("|").y;
    const int height = lineHeight * measuredLineCount_;
    wxCoord width = 0;
    wxCoord textHeight = 0;
    dc.GetMultiLineTextExtent(text, &width, &textHeight);
    width = std::max(width, (minimumDigits + 1) * dc.GetTextExtent("0").x) + 6;
    const wxRect rect(x, y, width, height);
    wxRendererNative::Get().DrawHeaderButton(this, dc, rect, 1);
    dc.SetTextForeground(input == 1 ? wxColour(0, 0, 204) : wxColour(204, 0, 0));
    dc.SetClippingRegion(rect);
    dc.DrawLabel(text, wxRect(x + 3, y, width, height), wxALIGN_LEFT | wxALIGN_TOP);
    dc.DestroyClippingRegion();
    return {width, height};
}

wxSize wxTelegramWindow::DrawBox(wxDC& dc, int x, int y, const wxString& text, const wxString& caption, std::int32_t fg,
                                 std::int32_t bg, int widthSpec)
{
    wxFont captionFont = GetFont();
    captionFont.SetWeight(static_cast<wxFontWeight>(captionWeight_));
    dc.SetFont(GetFont());
    const int lineHeight = dc.GetTextExtent("|").y;
    const int height = lineHeight * measuredLineCount_;
    const wxString block = caption.empty() ? text : caption + "\n" + text;
    wxCoord width = 0;
    wxCoord blockHeight = 0;
    dc.SetFont(captionFont);
    dc.GetMultiLineTextExtent(block, &width, &blockHeight);
    width += 6;
    if (widthSpec > 0)
        width = widthSpec;
    else if (widthSpec < 0)
        width = -widthSpec * dc.GetTextExtent("M").x;
    dc.SetPen(fg == -1 ? *wxTRANSPARENT_PEN : wxPen(RgbColour(fg), 1));
    dc.SetBrush(bg == -1 ? *wxTRANSPARENT_BRUSH : wxBrush(RgbColour(bg)));
    const wxRect rect(x, y, width, height);
    dc.SetClippingRegion(rect);
    dc.DrawRectangle(rect);
    if (fg != -1) {
        dc.SetTextForeground(RgbColour(fg));
        dc.SetTextBackground(bg == -1 ? GetBackgroundColour() : RgbColour(bg));
        dc.SetFont(captionFont);
        dc.DrawLabel(caption, wxRect(x + 3, y, width, height), wxALIGN_LEFT | wxALIGN_TOP);
        dc.SetFont(GetFont());
        dc.DrawLabel(text, wxRect(x + 3, y + lineHeight, width, height), wxALIGN_LEFT | wxALIGN_TOP);
    }
    dc.DestroyClippingRegion();
    return {width, height};
}

bool wxTelegramWindow::RegionColourForRow(const Telegram& t, wxColour& colour) const
{
    const auto first = static_cast<std::int64_t>(t.FirstEvent().Timestamp());
    const auto last = static_cast<std::int64_t>(t.LastEvent().Timestamp());
    colour = GetBackgroundColour();
    bool matched = false;
    for (int i = 0; i < qvx::common::LogInfo::RegionCount; ++i) {
        const qvx::common::Region& r = regions_[i];
        if (!r.IsDefined() || !r.IsVisible())
            continue;
        if (r.End() < first || r.Start() > last)
            continue;
        colour = qvx::common::BlendColours(colour, qvx::common::GetRegionColour(static_cast<std::uint32_t>(i)), 0.5f);
        matched = true;
    }
    return matched;
}

void wxTelegramWindow::UpdateScrollbars()
{
    const int visible = VisibleRows();
    if (Count() < visible || Count() == 0)
        SetScrollbar(wxVERTICAL, 0, 999, 1000, true);
    else
        SetScrollbar(wxVERTICAL, std::min(GetScrollPos(wxVERTICAL), Count() - 1), std::max(visible, 1), Count(), true);
    const int width = GetClientSize().x;
    SetScrollbar(wxHORIZONTAL, GetScrollPos(wxHORIZONTAL), width, std::max(virtualWidth_, width), true);
}

int wxTelegramWindow::GetSelection(int& first, int& last) const
{
    first = std::min(anchor_, end_) + 1;
    last = std::max(anchor_, end_) + 1;
    return last - first + 1;
}

void wxTelegramWindow::SelectAll()
{
    anchor_ = Count() > 0 ? 0 : -1;
    end_ = Count() - 1;
    NotifyCurrentRow(current_);
    Update();
}

void wxTelegramWindow::Unselect()
{
    anchor_ = end_ = current_;
    Update();
}

int wxTelegramWindow::ClampRow(int value, bool relative) const
{
    if (Count() == 0)
        return 0;
    const long long row = static_cast<long long>(value) + (relative ? current_ : 0);
    return static_cast<int>(std::clamp<long long>(row, 0, Count() - 1));
}

int wxTelegramWindow::ScrollPosForRow(int row, int kind) const
{
    const int visible = VisibleRows();
    int position = row;
    switch (kind) {
        case 2: position = row - visible; break;
        case 4: position = row - visible / 2; break;
        case 8:
            position = std::abs(current_ - FirstVisibleRow()) <= visible ? row + (FirstVisibleRow() - current_) : row;
            break;
        default: break;
    }
    if (position + visible > Count())
        position = Count() - visible;
    return std::max(position, 0);
}

bool wxTelegramWindow::IsCurrentRowVisible() const
{
    return FirstVisibleRow() <= current_ && current_ <= FirstVisibleRow() + VisibleRows();
}

void wxTelegramWindow::SetFirstVisibleRow(int row)
{
    SetScrollPos(wxVERTICAL, std::max(0, std::min(row, std::max(Count() - 1, 0))), true);
}

void wxTelegramWindow::SetHorizontalOffset(int x)
{
    x = std::min(x, virtualWidth_ - GetClientSize().x);
    x = std::max(x, 0);
    SetScrollPos(wxHORIZONTAL, x, true);
    origin_.x = x;
}

void wxTelegramWindow::GoToRow(int row)
{
    current_ = row;
    anchor_ = end_ = row;
    UpdateScrollbars();
    if (!IsCurrentRowVisible())
        SetFirstVisibleRow(ScrollPosForRow(ClampRow(row, false), 4));
    Redraw();
}

void wxTelegramWindow::GoToFirst()
{
    SetFirstVisibleRow(0);
    current_ = 0;
    NotifyCurrentRow(0);
}

void wxTelegramWindow::GoToLast()
{
    UpdateScrollbars();
    SetFirstVisibleRow(std::max(Count() - VisibleRows(), 0));
    current_ = std::max(Count() - 1, 0);
    anchor_ = end_ = current_;
    NotifyCurrentRow(current_);
}

void wxTelegramWindow::FollowEnd()
{
    GoToLast();
    Update();
}

void wxTelegramWindow::UpdateRegions()
{
    if (info_ != nullptr) {
        for (int i = 0; i < qvx::common::LogInfo::RegionCount; ++i)
            regions_[i] = (*info_)->Region(i);
    }
    Redraw();
}

void wxTelegramWindow::NotifyCurrentRow(int row)
{
    if (row < 0 || row >= Count())
        return;
    wxCommandEvent selected(wxEVT_TELEGRAM_SELECTED, GetId());
    selected.SetInt(row);
    selected.SetEventObject(this);
    ProcessWindowEvent(selected);
}

void wxTelegramWindow::AfterKey(bool shift)
{
    if (shift) {
        end_ = current_;
        if (anchor_ == -1)
            anchor_ = current_;
    } else {
        anchor_ = end_ = current_;
    }
    NotifyCurrentRow(current_);
    Redraw();
}

void wxTelegramWindow::ChangeFontSize(int points)
{
    if (points < 8 || points > 23)
        return;
    wxFont font = GetFont();
    font.SetPointSize(points);
    SetFont(font);
    Update();
}

void wxTelegramWindow::OnKeyDown(wxKeyEvent& event)
{
    if (event.ControlDown()) {
        const int size = GetFont().GetPointSize();
        switch (event.GetKeyCode()) {
            case '+':
            case '=':
            case WXK_NUMPAD_ADD: ChangeFontSize(size + 1); break;
            case '-':
            case WXK_NUMPAD_SUBTRACT: ChangeFontSize(size - 1); break;
            case '0':
            case WXK_NUMPAD0: ChangeFontSize(10); break;
            default: break;
        }
    }
    event.Skip();
}

void wxTelegramWindow::OnChar(wxKeyEvent& event)
{
    // Tab leaves the window, so the keyboard reaches the template row below it.
    if (event.GetKeyCode() == WXK_TAB && !event.ControlDown()) {
        Navigate(event.ShiftDown() ? wxNavigationKeyEvent::IsBackward : wxNavigationKeyEvent::IsForward);
        return;
    }
    const bool ctrl = event.ControlDown();
    const int page = VisibleRows() - VisibleRows() / 10;
    switch (event.GetKeyCode()) {
        case WXK_UP: {
            const int row = ClampRow(-1, true);
            if (row != current_) {
                current_ = row;
                if (!IsCurrentRowVisible())
                    SetFirstVisibleRow(current_);
            }
            break;
        }
        case WXK_DOWN: {
            const int row = ClampRow(1, true);
            if (row != current_) {
                current_ = row;
                if (!IsCurrentRowVisible())
                    SetFirstVisibleRow(ScrollPosForRow(current_, 2));
            }
            break;
        }
        case WXK_LEFT: SetHorizontalOffset(GetScrollPos(wxHORIZONTAL) - GetFont().GetPointSize()); break;
        case WXK_RIGHT: SetHorizontalOffset(GetScrollPos(wxHORIZONTAL) + GetFont().GetPointSize()); break;
        case WXK_PAGEUP:
        case WXK_PAGEDOWN: {
            const int row = ClampRow(event.GetKeyCode() == WXK_PAGEUP ? -page : page, true);
            if (row != current_) {
                SetFirstVisibleRow(ScrollPosForRow(row, 8));
                current_ = row;
            }
            break;
        }
        case WXK_HOME:
            if (ctrl)
                GoToFirst();
            else
                SetHorizontalOffset(0);
            break;
        case WXK_END:
            if (ctrl)
                GoToLast();
            else
                SetHorizontalOffset(virtualWidth_);
            break;
        default:
            // Not a key of the list: the menu accelerators (Ctrl+G, F4, ...) come after
            // the focused window, so it must pass on what it does not use.
            event.Skip();
            return;
    }
    AfterKey(event.ShiftDown());
}

void wxTelegramWindow::OnLeftDown(wxMouseEvent& event)
{
    SetFocus();
    const int row = FirstVisibleRow() + (rowHeight_ > 0 ? event.GetY() / rowHeight_ : 0);
    if (event.ShiftDown()) {
        end_ = row;
        if (anchor_ == -1)
            anchor_ = row;
    } else {
        anchor_ = end_ = row;
    }
    current_ = row;
    Redraw();
    NotifyCurrentRow(row);
    event.Skip();
}

void wxTelegramWindow::OnRightDown(wxMouseEvent& event)
{
    wxMenu menu;
    menu.Append(kStartSelection, _("Start selection"));
    menu.Append(kEndSelection, _("End selection"));
    menu.Append(kCopyAsRegion, _("Copy as region"));
    PopupMenu(&menu, event.GetPosition());
}

void wxTelegramWindow::OnMouseWheel(wxMouseEvent& event)
{
    const int delta = event.GetWheelDelta() != 0 ? event.GetWheelDelta() : 120;
    const int steps = event.GetWheelRotation() / delta;
    if (event.ControlDown()) {
        ChangeFontSize(GetFont().GetPointSize() + steps);
        return;
    }
    if (event.ShiftDown())
        SetHorizontalOffset(GetScrollPos(wxHORIZONTAL) - GetFont().GetPointSize() * steps);
    else
        SetFirstVisibleRow(GetScrollPos(wxVERTICAL) - steps);
    Redraw();
}

void wxTelegramWindow::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    if (buffer_.IsOk())
        dc.DrawBitmap(buffer_, 0, 0);
}

void wxTelegramWindow::OnSize(wxSizeEvent& event)
{
    UpdateScrollbars();
    Layout();
    Redraw();
    event.Skip();
}

void wxTelegramWindow::OnMenuCommand(wxCommandEvent& event)
{
    if (event.GetId() == kStartSelection) {
        anchor_ = end_ = current_;
        selectionMark_ = current_;
    } else if (event.GetId() == kEndSelection) {
        anchor_ = selectionMark_;
        end_ = current_;
    } else if (event.GetId() == kCopyAsRegion) {
        wxQueueEvent(GetParent(), new wxCommandEvent(wxEVT_TELEGRAM_TO_REGION, 0));
    }
    NotifyCurrentRow(current_);
    Redraw();
}

void wxTelegramWindow::OnScroll(wxScrollWinEvent& event)
{
    const bool vertical = event.GetOrientation() == wxVERTICAL;
    const wxEventType type = event.GetEventType();
    const int position = GetScrollPos(event.GetOrientation());
    const int line = vertical ? 1 : GetFont().GetPointSize();
    const int page = vertical ? VisibleRows() : GetClientSize().x;
    int target = position;
    if (type == wxEVT_SCROLLWIN_LINEUP)
        target = position - line;
    else if (type == wxEVT_SCROLLWIN_LINEDOWN)
        target = position + line;
    else if (type == wxEVT_SCROLLWIN_PAGEUP)
        target = position - page;
    else if (type == wxEVT_SCROLLWIN_PAGEDOWN)
        target = position + page;
    else
        target = event.GetPosition();
    if (vertical)
        SetFirstVisibleRow(target);
    else
        SetHorizontalOffset(target);
    Redraw();
}

} // namespace qvx::protocol
