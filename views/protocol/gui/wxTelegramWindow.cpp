/*
 * Shows a list of telegrams as rows of boxes, drawn into a bitmap that painting merely copies to
 * the screen. Input handlers change shared state (current row, selection, scroll position, font),
 * then Redraw asks the row plan which slots differ from what the bitmap holds. Those rows are
 * moved, drawn again from kept boxes or rendered anew through the template renderer, and the
 * touched rectangle is invalidated. Setters that alter every row forget the shown rows, and the
 * bitmap follows with the next Redraw or Update. Row height, caption font and the caches of widths
 * and box pictures depend on each other and are renewed together.
 */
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
#include "views/protocol/gui/TopLeftText.h"
#include "views/protocol/view/RowCells.h"

#include <wx/dcclient.h>
#include <wx/intl.h>
#include <wx/menu.h>
#include <wx/renderer.h>
#include <wx/settings.h>

#include <algorithm>
#include <cmath>

namespace qvx::protocol {

wxDEFINE_EVENT(wxEVT_TELEGRAM_SELECTED, wxCommandEvent);
wxDEFINE_EVENT(wxEVT_TELEGRAM_ERROR, wxCommandEvent);
wxDEFINE_EVENT(wxEVT_TELEGRAM_TO_REGION, wxCommandEvent);

namespace {

const int kStartSelection = wxNewId();
const int kEndSelection = wxNewId();
const int kCopyAsRegion = wxNewId();

// Takes the colour as 0xRRGGBB, so 0x0000CC gives blue 204. wxColour's own constructor from a
// number reads red from the lowest byte instead. The value -1 means "no colour" to the boxes and
// must be sorted out before this call.
wxColour RgbColour(std::int32_t rgb)
{
    return wxColour(static_cast<unsigned char>((rgb >> 16) & 0xFF), static_cast<unsigned char>((rgb >> 8) & 0xFF),
                    static_cast<unsigned char>(rgb & 0xFF));
}

// The first line of a prefix cell, above its value. Translated at each call, so it follows the
// language in use; an unknown bit gives an empty line, and the value keeps its place on the second
// line.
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

// The order matters: the font must be set before the row height is measured, and the row height
// before the scroll bars are laid out, since they count whole rows. The always shown bars keep the
// client size steady when a range changes.
wxTelegramWindow::wxTelegramWindow(wxWindow* parent, wxWindowID id, EventSource& events,
                                   qvx::ipc::SharedType<qvx::common::LogInfo>* info, const SequenceList& list,
                                   TemplateRenderer& renderer)
    : KeptLook(parent, id, wxDefaultPosition, wxDefaultSize,
                wxSUNKEN_BORDER | wxVSCROLL | wxHSCROLL | wxALWAYS_SHOW_SB | wxWANTS_CHARS, wxDefaultValidator,
                "control"),
      buffer_(10, 10), events_(events), info_(info), list_(list), renderer_(renderer)
{
    // The window draws its whole area itself from the bitmap, so the system must not erase the
    // background first, which would flicker.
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

// Height 0 marks the measurements as stale: RedrawBuffer measures again before it draws. Until
// then VisibleRows gives 0, which is why users of the height test it before dividing.
bool wxTelegramWindow::SetFont(const wxFont& font)
{
    rowHeight_ = 0;
    screen_.Forget();
    return wxControl::SetFont(font);
}

bool wxTelegramWindow::SetBackgroundColour(const wxColour& colour)
{
    screen_.Forget();
    return wxControl::SetBackgroundColour(colour);
}

// Like the setters below, this draws nothing by itself. Setting the same value again keeps the
// shown rows, so a caller may pass its settings repeatedly without having each row rendered again.
void wxTelegramWindow::SetPrefix(int bits)
{
    if (bits != prefix_)
        screen_.Forget();
    prefix_ = bits;
}

void wxTelegramWindow::SetLegacyMode(bool on)
{
    if (on != legacy_)
        screen_.Forget();
    legacy_ = on;
}

void wxTelegramWindow::SetTitleWeight(int weight)
{
    if (weight != captionWeight_) {
        screen_.Forget();
        rowHeight_ = 0; // the caption font is made with it
    }
    captionWeight_ = weight;
}

// The filter is handed to the renderer with each row's call in RenderRow; it does not change which
// rows are listed here.
void wxTelegramWindow::SetFilter(const std::string& filter)
{
    if (filter != filter_)
        screen_.Forget();
    filter_ = filter;
}

// Rows, scroll positions and the selection are int, so a longer list is cut at INT32_MAX.
int wxTelegramWindow::Count() const
{
    return static_cast<int>(std::min<std::size_t>(list_.entries.size(), INT32_MAX));
}

// Counts whole rows only: 205 pixels at 20 a row give 10, while RedrawBuffer rounds up to 11 slots
// to fill the cut one at the foot.
int wxTelegramWindow::VisibleRows() const
{
    return rowHeight_ > 0 ? GetClientSize().y / rowHeight_ : 0;
}

// Measures by drawing a sample box on a scratch bitmap. The result is the box height plus a gap
// above it of one pixel per line, which DrawRow uses as its margin: 3 lines of 16 pixels give 48 +
// 3 = 51.
int wxTelegramWindow::MeasureRowHeight()
{
    wxBitmap scratch(100, 100);
    wxMemoryDC dc(scratch);
    dc.SetFont(GetFont());
    lineHeight_ = dc.GetTextExtent("|").y;
    // Both caches hold results of the old fonts, and their keys do not name a font, so they must
    // go whenever the fonts or the line count change.
    blockWidths_.clear();
    boxPictures_.clear();
    captionFont_ = GetFont();
    captionFont_.SetWeight(static_cast<wxFontWeight>(captionWeight_));
    const int lines = ProcessBoxSettings().lineCount;
    // Set before the sample is drawn, because DrawBox takes its height from it. RedrawBuffer
    // compares it with the settings to notice a new line count.
    measuredLineCount_ = lines;
    const wxSize box = DrawBox(dc, 0, 0, "$", "$", 0, 0xFFFFFF, -1);
    dc.SelectObject(wxNullBitmap);
    return std::max(1, box.y + lines);
}

// Bars first: the scroll position is brought back within the list before Redraw picks the rows
// from it. Unlike wxWindow::Update, which it hides, this does not force pending paint events
// through.
void wxTelegramWindow::Update()
{
    UpdateScrollbars();
    Redraw();
}

// Brings the bitmap up to date at once, then invalidates just the part that changed; OnPaint
// copies it later. An empty rectangle means the picture already fits and no paint is asked for.
void wxTelegramWindow::Redraw()
{
    const wxRect changed = RedrawBuffer();
    if (!changed.IsEmpty())
        Refresh(false, &changed);
}

// An entry that is reversed, negative, too long or unreadable gets the type of an empty event, so
// the caller needs no error path.
int wxTelegramWindow::InputOf(const Sequence& entry)
{
    // As the row's Telegram would take it: the type of its first event.
    qvx::common::LogEvent e;
    if (entry.first < 0 || entry.last < entry.first || Telegram::IsTooLong(entry.first, entry.last) ||
        !events_.Read(static_cast<std::uint32_t>(entry.first), e))
        return qvx::common::LogEvent().Type();
    return e.Type();
}

// Describes what each slot should show, for comparison with what it shows now. Slots past the end
// of the list keep the default look, whose negative row makes RedrawBuffer leave them blank.
std::vector<RowLook> wxTelegramWindow::WantedLooks(int slots, double characterTime)
{
    std::vector<RowLook> looks(static_cast<std::size_t>(slots));
    const auto [selFirst, selLast] = std::minmax(anchor_, end_);
    const bool timed = characterTime != 0 && std::isfinite(characterTime);
    const std::int64_t count = Count();
    const std::int64_t events = events_.Count();
    std::int64_t row = FirstVisibleRow();
    for (RowLook& look : looks) {
        if (row >= count)
            break;
        look.row = row;
        look.entry = list_.entries[static_cast<std::size_t>(row)];
        if (row > 0)
            look.before = list_.entries[static_cast<std::size_t>(row - 1)];
        // Without a usable character time the look also carries how many events exist, up to 51
        // past the row's last one. With a last event of 100 it goes 120, 130 and so on as events
        // arrive and stays at 151 from then on, so a row far behind the end no longer changes.
        if (!timed)
            look.reach = std::min<std::int64_t>(events, std::max(look.entry.last, look.before.last) + 51);
        look.open = list_.IsOpen(static_cast<std::size_t>(row), InputOf(look.entry));
        // An anchor or end of -1 means no selection; as the smaller of the two it fails the first
        // test for every row.
        look.selected = selFirst >= 0 && row >= selFirst && row <= selLast;
        look.current = row == current_;
        ++row;
    }
    return looks;
}

// Positive rows move the picture up: 2 rows of 20 pixels copy from y 40 to y 0, and slot 0 takes
// the content of slot 2. Slots without a source get empty content and hold stale pixels, so the
// plan's draws must cover them afterwards.
void wxTelegramWindow::MovePicture(int rows)
{
    // Through a second bitmap: a context never copies onto its own bitmap.
    const wxSize size = buffer_.GetSize();
    if (!spare_.IsOk() || spare_.GetSize() != size)
        spare_ = wxBitmap(size.x, size.y);
    const int pixels = rows * rowHeight_;
    {
        wxMemoryDC from(buffer_);
        wxMemoryDC to(spare_);
        if (pixels > 0)
            to.Blit(0, 0, size.x, size.y - pixels, &from, 0, pixels);
        else
            to.Blit(0, -pixels, size.x, size.y + pixels, &from, 0, 0);
    }
    // Done after the block above has ended, so neither bitmap is still selected into a context.
    // The old picture stays as the spare for the next move.
    std::swap(buffer_, spare_);
    std::vector<RowContent> moved(content_.size());
    for (std::size_t s = 0; s < moved.size(); ++s) {
        const long long from = static_cast<long long>(s) + rows;
        if (from >= 0 && from < static_cast<long long>(content_.size()))
            moved[s] = std::move(content_[static_cast<std::size_t>(from)]);
    }
    content_ = std::move(moved);
}

// Returns the changed area in window coordinates, empty when nothing had to be drawn. The steps
// build on each other: size and row height first, then the comparison of the basis, then the plan,
// the move and the draws.
wxRect wxTelegramWindow::RedrawBuffer()
{
    const wxSize client = GetClientSize();
    if (client.x <= 0 || client.y <= 0)
        return {};
    if (buffer_.GetWidth() != client.x || buffer_.GetHeight() != client.y)
        buffer_ = wxBitmap(client.x, client.y);
    if (rowHeight_ == 0 || measuredLineCount_ != ProcessBoxSettings().lineCount)
        rowHeight_ = MeasureRowHeight();
    // Gathers what all rows depend on at once. A difference in any part, even a sideways scroll,
    // makes every kept row invalid, so a new input that affects all rows belongs in here or needs
    // its own Forget.
    PictureBasis basis;
    basis.client = client;
    basis.origin = origin_;
    basis.rowHeight = rowHeight_;
    basis.rendererRevision = renderer_.Revision();
    basis.characterTime = info_ != nullptr ? (*info_)->GetCharacterTime() : 0.0;
    basis.startTime = info_ != nullptr ? (*info_)->GetRecordStartTime() : 0;
    basis.startOffset = info_ != nullptr ? (*info_)->GetStartTimeOffset() : 0;
    basis.boxSettings = ProcessBoxSettings();
    basis.background = GetBackgroundColour();
    if (!(basis == basis_)) {
        basis_ = basis;
        screen_.Forget();
    }

    // Rounded up, so a row cut off at the foot is drawn too. The flag passed to the plan says that
    // the last slot is cut: at 205 pixels and 20 a row, 11 slots need 220.
    const int slots = (client.y + rowHeight_ - 1) / rowHeight_;
    const std::vector<RowLook> looks = WantedLooks(slots, basis.characterTime);
    const ScreenRows::Plan plan = screen_.Next(looks, slots * rowHeight_ > client.y);
    content_.resize(static_cast<std::size_t>(slots));
    if (plan.shift == 0 && plan.draws.empty())
        return {};
    // The boxes of rows drawn again from what another slot showed, before the move.
    std::vector<RowContent> reused;
    // The slot numbers in boxesFrom refer to the contents before the move. They are copied in the
    // order of the draws, and the loop below takes them out in that same order.
    for (const ScreenRows::Draw& draw : plan.draws)
        if (draw.boxesFrom >= 0)
            reused.push_back(content_[static_cast<std::size_t>(draw.boxesFrom)]);
    std::size_t nextReused = 0;
    if (plan.shift != 0)
        MovePicture(plan.shift);
    wxRect changed = plan.shift != 0 ? wxRect(client) : wxRect();
    bool failed = false;
    {
        qvx::app::wxVirtualMemoryDC dc(buffer_);
        dc.SetOrigin(origin_);
        dc.SetFont(GetFont());
        for (const ScreenRows::Draw& draw : plan.draws) {
            const int y = draw.slot * rowHeight_;
            const RowLook& look = looks[static_cast<std::size_t>(draw.slot)];
            RowContent& content = content_[static_cast<std::size_t>(draw.slot)];
            dc.SetPen(*wxTRANSPARENT_PEN);
            dc.SetBrush(wxBrush(GetBackgroundColour()));
            // The context works in list coordinates, so the visible part begins at the horizontal
            // offset; the rectangle joined to the changed area is in window coordinates and begins
            // at 0.
            dc.DrawRectangle(origin_.x, y, client.x, rowHeight_);
            changed.Union(wxRect(0, y, client.x, rowHeight_));
            if (look.row < 0 || failed) {
                content = RowContent();
                continue;
            }
            if (draw.boxesFrom >= 0) {
                content = std::move(reused[nextReused++]);
            } else if (!RenderRow(look, content, basis.characterTime, basis.startTime, basis.startOffset)) {
                // The failing row and the rows below it stay blank; the next redraw tries again.
                failed = true;
                screen_.FailedFrom(draw.slot);
                content = RowContent();
                for (int s = draw.slot + 1; s < slots; ++s) {
                    dc.SetPen(*wxTRANSPARENT_PEN);
                    dc.SetBrush(wxBrush(GetBackgroundColour()));
                    dc.DrawRectangle(origin_.x, s * rowHeight_, client.x, rowHeight_);
                    content_[static_cast<std::size_t>(s)] = RowContent();
                }
                changed.Union(wxRect(0, y, client.x, client.y - y));
                break;
            }
            DrawRow(dc, y, look, content);
        }
        dc.SetFont(GetFont());
    }
    // After a failure some contents are blank and would make the list look narrower than it is, so
    // the old width stays. Otherwise the width follows the widest row on screen, not the whole
    // list.
    if (!failed) {
        int widest = 0;
        for (const RowContent& content : content_)
            widest = std::max(widest, content.width);
        virtualWidth_ = std::max(client.x, widest);
    }
    // An out call that changed the box settings changed how every row looks.
    if (!(ProcessBoxSettings() == basis_.boxSettings))
        screen_.Forget();
    const int range = std::max(virtualWidth_, client.x);
    if (GetScrollThumb(wxHORIZONTAL) != client.x || GetScrollRange(wxHORIZONTAL) != range)
        SetScrollbar(wxHORIZONTAL, GetScrollPos(wxHORIZONTAL), client.x, range, true);
    return changed;
}

// Fills the content with all that DrawRow needs, so a row can be drawn again without calling the
// template. On failure it sends the error event, which handlers receive before this returns, and
// leaves the content for the caller to clear.
bool wxTelegramWindow::RenderRow(const RowLook& look, RowContent& content, double characterTime,
                                 std::uint32_t startTime, std::int32_t startOffset)
{
    const Telegram telegram(events_, look.entry.first, look.entry.last, static_cast<std::int32_t>(look.row + 1),
                            characterTime);
    // The first row has no predecessor and passes an empty telegram.
    Telegram previous;
    if (look.row > 0)
        previous = Telegram(events_, look.before.first, look.before.last, static_cast<std::int32_t>(look.row),
                            characterTime);
    ++renderedRows_;
    if (!renderer_.CallOut(telegram, previous, list_, events_, legacy_, filter_)) {
        wxCommandEvent error(wxEVT_TELEGRAM_ERROR, GetId());
        error.SetString(qvx::common::Utf8OrLatin1ToWx(renderer_.GetError()));
        error.SetEventObject(this);
        ProcessWindowEvent(error);
        return false;
    }
    content.boxes = renderer_.GetBoxes();
    // Empty widths tell DrawRow that the new cells and boxes have not been measured.
    content.widths.clear();
    content.cells = PrefixCells(telegram, previous, prefix_, look.open, startTime, startOffset);
    content.input = telegram.Input();
    content.shaded = RegionColourForRow(telegram, content.shade);
    return true;
}

// Paints from back to front: region shade, selection, current row marker, then cells and boxes
// from left to right. The selection covers the shade completely, so the plain colour worked out
// further down must follow the same precedence.
void wxTelegramWindow::DrawRow(wxDC& dc, int y, const RowLook& look, RowContent& content)
{
    const int lines = measuredLineCount_;
    const int margin = lines;
    const wxRect rowRect(0, y, std::max(virtualWidth_, GetClientSize().x), rowHeight_);
    dc.SetPen(*wxTRANSPARENT_PEN);
    if (content.shaded) {
        dc.SetBrush(wxBrush(content.shade));
        dc.DrawRectangle(rowRect);
    }
    if (look.selected) {
        dc.SetBrush(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT)));
        dc.DrawRectangle(rowRect);
    }
    if (look.current)
        wxRendererNative::Get().DrawItemSelectionRect(this, dc, rowRect, wxCONTROL_CURRENT | wxCONTROL_SELECTED);

    // The cells' widths are measured when the row is first drawn, and kept.
    const bool measured = content.widths.size() == content.cells.size() + content.boxes.size();
    if (!measured)
        content.widths.clear();
    std::size_t k = 0;
    // Moves on to the next width. The argument is evaluated before the call, so content.widths[k]
    // in it still belongs to the piece being drawn.
    const auto next = [&](int width) {
        if (!measured)
            content.widths.push_back(width);
        ++k;
        return width;
    };
    int x = 0;
    for (const PrefixCell& cell : content.cells) {
        const wxString label = PrefixLabel(cell.bit);
        x += next(DrawPrefixCell(dc, x, y + margin, content.input, label + "\n" + wxString::FromUTF8(cell.value),
                                 cell.minimumDigits, measured ? content.widths[k] : -1)
                      .x);
    }
    // The row's colour beneath its boxes, where it is a plain one.
    const wxColour plain = look.selected ? wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT)
        : content.shaded                 ? content.shade
                                         : GetBackgroundColour();
    const std::optional<wxColour> current =
        look.current && keepBoxPictures_ ? CurrentRowColour(plain) : std::nullopt;
    // Null makes DrawBox draw straight onto the row. That happens when pictures are not kept, or
    // when the theme's current row is not one flat colour and a picture filled with one colour
    // would show as a patch.
    const wxColour* under = !keepBoxPictures_ ? nullptr : look.current ? (current ? &*current : nullptr) : &plain;
    const BoxSettings& settings = ProcessBoxSettings();
    for (const TemplateBox& box : content.boxes) {
        const BoxColours colours = ResolveBoxColours(box, settings);
        x += next(DrawBox(dc, x, y + margin, qvx::common::Utf8OrLatin1ToWx(ShownBoxText(box.text, lines)),
                          qvx::common::Utf8OrLatin1ToWx(ShownBoxText(box.caption, 2)), colours.fg, colours.bg,
                          box.width, measured ? content.widths[k] : -1, under)
                      .x);
    }
    content.width = x;
    if (!measured) {
        // Kept to draw the row again while nothing moves sideways (a move draws every
        // row anew): the texts of boxes outside the window are never drawn from here.
        const int left = origin_.x;
        const int right = origin_.x + GetClientSize().x;
        int start = 0;
        for (std::size_t i = 0; i < content.widths.size(); ++i) {
            const int end = start + content.widths[i];
            // Cells keep their text; a box wholly outside loses its text but keeps its width, so
            // the boxes after it stay in place. In a window from 0 to 250, a box from 300 to 380
            // is emptied, one from 240 to 320 is not.
            if ((end <= left || start >= right) && i >= content.cells.size()) {
                TemplateBox& box = content.boxes[i - content.cells.size()];
                box.text = std::string();
                box.caption = std::string();
            }
            start = end;
        }
    }
}

wxSize wxTelegramWindow::DrawPrefixCell(wxDC& dc, int x, int y, int input, const wxString& text, int minimumDigits,
                                        int knownWidth)
{
    dc.SetFont(GetFont());
    const int height = lineHeight_ * measuredLineCount_;
    wxCoord width = knownWidth;
    if (width < 0) {
        wxCoord textHeight = 0;
        dc.GetMultiLineTextExtent(text, &width, &textHeight);
        // Room for one digit more than the minimum, plus 3 pixels on either side: with 5 digits of
        // 7 pixels and a text of 30, the cell is max(30, 42) + 6 = 48 wide.
        width = std::max(width, (minimumDigits + 1) * dc.GetTextExtent("0").x) + 6;
    }
    const wxRect rect(x, y, width, height);
    wxRendererNative::Get().DrawHeaderButton(this, dc, rect, 1);
    dc.SetTextForeground(input == 1 ? wxColour(0, 0, 204) : wxColour(204, 0, 0));
    dc.SetClippingRegion(rect);
    DrawTopLeft(dc, text, x + 3, y, width, height);
    dc.DestroyClippingRegion();
    return {width, height};
}

// Gives the one colour of the theme's current row over the given background, or nothing if it has
// several. Either answer is kept for the last height and background asked for, so a patterned
// theme is not probed again for each redraw.
std::optional<wxColour> wxTelegramWindow::CurrentRowColour(const wxColour& beneath)
{
    if (currentLookHeight_ == rowHeight_ && currentLookBeneath_ == beneath.GetRGB())
        return currentLook_;
    currentLookHeight_ = rowHeight_;
    currentLookBeneath_ = beneath.GetRGB();
    currentLook_.reset();
    // The theme's current row drawn on a strip of the row's height, edges included:
    // one colour all over, or the row is drawn as it always was.
    const int width = 64;
    wxBitmap strip(width, rowHeight_);
    {
        wxMemoryDC dc(strip);
        dc.SetBackground(wxBrush(beneath));
        dc.Clear();
        wxRendererNative::Get().DrawItemSelectionRect(this, dc, wxRect(0, 0, width, rowHeight_),
                                                      wxCONTROL_CURRENT | wxCONTROL_SELECTED);
    }
    const wxImage image = strip.ConvertToImage();
    const unsigned char* data = image.GetData();
    const std::size_t bytes = 3 * static_cast<std::size_t>(image.GetWidth()) * static_cast<std::size_t>(image.GetHeight());
    // Compares each byte with the same channel of the first pixel: byte 7 is a green one and is
    // checked against byte 1.
    for (std::size_t i = 3; i < bytes; ++i)
        if (data[i] != data[i % 3])
            return currentLook_;
    currentLook_ = wxColour(data[0], data[1], data[2]);
    return currentLook_;
}

// Covers each field of the key. Multiplying before each step makes the order count, so text and
// caption swapped will normally land elsewhere.
std::size_t wxTelegramWindow::BoxPictureHash::operator()(const BoxPictureKey& k) const
{
    std::size_t h = std::hash<wxString>()(k.text);
    for (const std::size_t v : {std::hash<wxString>()(k.caption), static_cast<std::size_t>(k.fg),
                                static_cast<std::size_t>(k.bg), static_cast<std::size_t>(k.size.x),
                                static_cast<std::size_t>(k.size.y), static_cast<std::size_t>(k.under)})
        h = h * 1099511628211ull ^ v;
    return h;
}

// Draws one box and returns its size, which DrawRow uses to place the next one. A known width of 0
// or more skips measuring; -1 asks for it.
wxSize wxTelegramWindow::DrawBox(wxDC& dc, int x, int y, const wxString& text, const wxString& caption, std::int32_t fg,
                                 std::int32_t bg, int widthSpec, int knownWidth, const wxColour* under)
{
    const int lineHeight = lineHeight_;
    const int height = lineHeight * measuredLineCount_;
    wxCoord width = knownWidth;
    if (width < 0) {
        dc.SetFont(captionFont_);
        // A positive width is in pixels, a negative one counts letters M of the caption font: -4
        // with an M of 11 pixels gives 44. Zero fits the box to its texts.
        if (widthSpec > 0) {
            width = widthSpec;
        } else if (widthSpec < 0) {
            width = -widthSpec * dc.GetTextExtent("M").x;
        } else {
            // Most rows repeat the texts of rows before them: each is measured once.
            const wxString block = caption.empty() ? text : caption + "\n" + text;
            // The caption and the text are measured together in the caption font, and the 6 pixels
            // leave 3 on either side. A full cache is simply emptied, as each entry can be
            // measured again.
            const auto known = blockWidths_.find(block);
            if (known != blockWidths_.end()) {
                width = known->second;
            } else {
                wxCoord blockHeight = 0;
                dc.GetMultiLineTextExtent(block, &width, &blockHeight);
                width += 6;
                if (blockWidths_.size() >= kMaxBlockWidths)
                    blockWidths_.clear();
                blockWidths_.emplace(block, width);
            }
        }
    }
    // Only boxes with a foreground are kept as pictures: without one there is no text to lay out,
    // just a rectangle. A bitmap also needs a width and height above zero.
    if (under != nullptr && fg != -1 && width > 0 && height > 0) {
        BoxPictureKey key{text, caption, fg, bg, wxSize(width, height), under->GetRGB()};
        auto kept = boxPictures_.find(key);
        if (kept == boxPictures_.end()) {
            wxBitmap picture(width, height);
            {
                wxMemoryDC pictureDc(picture);
                // The row's colour goes beneath the box, so a box without a background looks the
                // same from the picture as when drawn on the row. This is why that colour is part
                // of the key.
                pictureDc.SetBackground(wxBrush(*under));
                pictureDc.Clear();
                DrawBoxAt(pictureDc, wxRect(0, 0, width, height), text, caption, fg, bg);
            }
            if (boxPictures_.size() >= kMaxBoxPictures)
                boxPictures_.clear();
            // The cache may have been emptied just before, so the iterator is taken from the
            // insertion. The key can be moved now that drawing is done.
            kept = boxPictures_.emplace(std::move(key), picture).first;
        }
        dc.DrawBitmap(kept->second, x, y);
        return {width, height};
    }
    DrawBoxAt(dc, wxRect(x, y, width, height), text, caption, fg, bg);
    return {width, height};
}

// Draws the box into either the row or a kept picture. A foreground of -1 leaves out border and
// texts, a background of -1 leaves out the fill. The caption takes the first line, the text starts
// one line below.
void wxTelegramWindow::DrawBoxAt(wxDC& dc, const wxRect& rect, const wxString& text, const wxString& caption,
                                 std::int32_t fg, std::int32_t bg)
{
    const int x = rect.x;
    const int y = rect.y;
    const int width = rect.width;
    const int height = rect.height;
    const int lineHeight = lineHeight_;
    dc.SetPen(fg == -1 ? *wxTRANSPARENT_PEN : wxPen(RgbColour(fg), 1));
    dc.SetBrush(bg == -1 ? *wxTRANSPARENT_BRUSH : wxBrush(RgbColour(bg)));
    dc.SetClippingRegion(rect);
    dc.DrawRectangle(rect);
    if (fg != -1) {
        dc.SetTextForeground(RgbColour(fg));
        dc.SetTextBackground(bg == -1 ? GetBackgroundColour() : RgbColour(bg));
        dc.SetFont(captionFont_);
        DrawTopLeft(dc, caption, x + 3, y, width, height);
        dc.SetFont(GetFont());
        DrawTopLeft(dc, text, x + 3, y + lineHeight, width, height);
    }
    // Clipping regions intersect in wxWidgets, so one left in place would cut off the next box.
    dc.DestroyClippingRegion();
}

// Regions match if they touch the row's time span, ends included: a region ending at 100 shades a
// row from 100 to 120, one ending at 99 does not. Each match is blended into the result so far, so
// the order of the regions affects the colour. Without a match the result is false and the colour
// is the plain background.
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
    // Only what changed: setting a bar lays it out and draws it again.
    const auto set = [this](int orientation, int position, int thumb, int range) {
        if (GetScrollPos(orientation) != position || GetScrollThumb(orientation) != thumb ||
            GetScrollRange(orientation) != range)
            SetScrollbar(orientation, position, thumb, range, true);
    };
    const int visible = VisibleRows();
    // A list shorter than the window gets a thumb of 999 in 1000, which fills the bar almost
    // wholly. Otherwise the bar counts in rows: 500 rows with 20 visible give a thumb of 20 in a
    // range of 500.
    if (Count() < visible || Count() == 0)
        set(wxVERTICAL, 0, 999, 1000);
    else
        set(wxVERTICAL, std::min(GetScrollPos(wxVERTICAL), Count() - 1), std::max(visible, 1), Count());
    const int width = GetClientSize().x;
    set(wxHORIZONTAL, GetScrollPos(wxHORIZONTAL), width, std::max(virtualWidth_, width));
}

// Rows are counted from 1 here and both ends are included, whichever way the selection was made:
// anchor 4 and end 2 give 3 to 5 and a count of 3.
int wxTelegramWindow::GetSelection(int& first, int& last) const
{
    first = std::min(anchor_, end_) + 1;
    last = std::max(anchor_, end_) + 1;
    return last - first + 1;
}

// The current row stays where it is. On an empty list both ends become -1, which is no selection.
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

// Added up in long long, since a row near the int limit plus a page could overflow. An empty list
// gives 0, as clamp needs an upper bound not below the lower one.
int wxTelegramWindow::ClampRow(int value, bool relative) const
{
    if (Count() == 0)
        return 0;
    const long long row = static_cast<long long>(value) + (relative ? current_ : 0);
    return static_cast<int>(std::clamp<long long>(row, 0, Count() - 1));
}

// Finds the first row to show so that the given row lands in a chosen place: kind 2 a page below
// the top, 4 in the middle, 8 at the current row's distance from the top. With first row 100,
// current 105 and target 125, kind 8 gives 120. With 130 rows and 20 visible, that is then limited
// to 110.
int wxTelegramWindow::ScrollPosForRow(int row, int kind) const
{
    const int visible = VisibleRows();
    int position = row;
    switch (kind) {
        case 2: position = row - visible; break;
        case 4: position = row - visible / 2; break;
        case 8:
            // If the current row has been scrolled more than a page away, its distance is of no
            // use and the target row goes to the top.
            position = std::abs(current_ - FirstVisibleRow()) <= visible ? row + (FirstVisibleRow() - current_) : row;
            break;
        default: break;
    }
    if (position + visible > Count())
        position = Count() - visible;
    return std::max(position, 0);
}

// The upper bound is included, so the row after the last whole one, often partly shown at the
// foot, counts as visible.
bool wxTelegramWindow::IsCurrentRowVisible() const
{
    return FirstVisibleRow() <= current_ && current_ <= FirstVisibleRow() + VisibleRows();
}

void wxTelegramWindow::SetFirstVisibleRow(int row)
{
    const int position = std::max(0, std::min(row, std::max(Count() - 1, 0)));
    if (position != GetScrollPos(wxVERTICAL))
        SetScrollPos(wxVERTICAL, position, true);
}

// The lower limit must be applied last: for a list 700 wide in a window of 800 the upper limit is
// -100, which becomes 0. The new origin is part of the basis, so the next Redraw draws every row
// again.
void wxTelegramWindow::SetHorizontalOffset(int x)
{
    x = std::min(x, virtualWidth_ - GetClientSize().x);
    x = std::max(x, 0);
    SetScrollPos(wxHORIZONTAL, x, true);
    origin_.x = x;
}

// Unlike GoToFirst and GoToLast, this sends no selected event, so a handler of that event is not
// called back by it.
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
    // The list may have grown since the last update; the bar's range must include the new rows
    // before the position is set to the last page.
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

// A row's shade is kept with its content and is not part of its look, so the rows must be
// forgotten for new regions to show.
void wxTelegramWindow::UpdateRegions()
{
    screen_.Forget();
    if (info_ != nullptr) {
        for (int i = 0; i < qvx::common::LogInfo::RegionCount; ++i)
            regions_[i] = (*info_)->Region(i);
    }
    Redraw();
}

// Rows outside the list are dropped here, so callers need not check, for instance after a click
// below the last row. Handlers run before this returns.
void wxTelegramWindow::NotifyCurrentRow(int row)
{
    if (row < 0 || row >= Count())
        return;
    wxCommandEvent selected(wxEVT_TELEGRAM_SELECTED, GetId());
    selected.SetInt(row);
    selected.SetEventObject(this);
    ProcessWindowEvent(selected);
}

// Shift keeps the anchor and moves the end, so Shift+Down twice from row 5 selects 5 to 7. Without
// Shift the selection shrinks to the current row, after the sideways keys as well.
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

// A size outside 8 to 23 is ignored rather than limited, so the font stays as it is at either end.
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
    // Always passed on: a key-down event that is not skipped produces no wxEVT_CHAR, and OnChar
    // would receive no keys.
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
    // A tenth of the page stays in view as context: 30 visible rows move by 27, fewer than 10 by
    // the full page.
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
                // Must run before the current row changes, because kind 8 measures the old current
                // row's distance from the top.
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

// The commands act on the current row, since a right click does not move it. PopupMenu returns
// only once the menu is closed, so a local menu lives long enough.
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
    // A wheel delta of 0 would divide by zero, hence the usual 120. Turns of less than a full
    // notch come out as 0 steps: 60 / 120.
    const int delta = event.GetWheelDelta() != 0 ? event.GetWheelDelta() : 120;
    const int steps = event.GetWheelRotation() / delta;
    if (event.ControlDown()) {
        ChangeFontSize(GetFont().GetPointSize() + steps);
        // ChangeFontSize has already redrawn the window through Update if the size was accepted.
        return;
    }
    if (event.ShiftDown())
        SetHorizontalOffset(GetScrollPos(wxHORIZONTAL) - GetFont().GetPointSize() * steps);
    else
        SetFirstVisibleRow(GetScrollPos(wxVERTICAL) - steps);
    Redraw();
}

// The paint context is created even without a bitmap to copy: on Windows the area would otherwise
// stay invalid and paint events would keep coming.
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
        // Uses the row remembered by the start command, so clicks made in between to reach the end
        // row do not lose the beginning.
        anchor_ = selectionMark_;
        end_ = current_;
    } else if (event.GetId() == kCopyAsRegion) {
        // Queued, so the parent handles it after this method has finished. The queue takes over
        // the event and deletes it.
        wxQueueEvent(GetParent(), new wxCommandEvent(wxEVT_TELEGRAM_TO_REGION, 0));
    }
    NotifyCurrentRow(current_);
    Redraw();
}

// Works out the target itself and sets the bar through the two setters, which also limit it to the
// list. A line is one row downwards, but as many pixels sideways as the font has points. Thumb
// events bring their own position.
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
