/*
 * Shows a scrolling column of items, each a picture above a label. An item renders into its own
 * buffer, which its paint handler copies. A left press makes the item send wxEVT_CHOICE to its
 * parent; the bar finds the item by identifier, moves the selection to it and lets the event
 * travel on. Hovering also involves the bar: the item the pointer enters has it clear the hover of
 * the siblings. Adding an item selects it, so the last one added starts out selected.
 */
#include "libqvxcommon/gui/wxOutBar.h"

#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/utils.h>

#include <algorithm>

namespace qvx::app {

namespace {

const wxColour kHoverColour(255, 255, 192);
const wxColour kSelectedColour(169, 209, 255);

} // namespace

// Transparent pixels become (1, 1, 1) and a computed grey of 1 is moved to 0. After the loop the
// new mask colour therefore marks just the pixels that were masked before.
wxGrayImage::wxGrayImage(const wxBitmap& bitmap) : wxImage(bitmap.ConvertToImage())
{
    if (!IsOk())
        return;
    const bool masked = HasMask();
    const unsigned char mr = GetMaskRed(), mg = GetMaskGreen(), mb = GetMaskBlue();
    unsigned char* p = GetData();
    // Widened before multiplying, so the product is computed as long rather than int.
    const long pixels = static_cast<long>(GetWidth()) * GetHeight();
    for (long i = 0; i < pixels; ++i, p += 3) {
        if (masked && p[0] == mr && p[1] == mg && p[2] == mb) {
            p[0] = p[1] = p[2] = 1;
            continue;
        }
        const unsigned char g = GrayValue(p[0], p[1], p[2]);
        // A grey of 1 would read as transparent.
        p[0] = p[1] = p[2] = g == 1 ? 0 : g;
    }
    if (masked)
        SetMaskColour(1, 1, 1);
}

wxOutBarItem::wxOutBarItem(wxWindow* bar, wxWindowID id, const wxPoint& position, const wxSize& /*size*/,
                           const char* const* xpm, const wxString& label, int style)
    : wxWindow(bar, id, position, wxSize(48, 48), wxBORDER_NONE, "panel"), label_(label), style_(style)
{
    Build(wxBitmap(xpm));
}

wxOutBarItem::wxOutBarItem(wxWindow* bar, wxWindowID id, const wxBitmap& bitmap, const wxString& label, int style)
    : wxWindow(bar, id, wxDefaultPosition, wxSize(48, 48), wxBORDER_NONE, "panel"), label_(label), style_(style)
{
    Build(bitmap);
}

void wxOutBarItem::Build(const wxBitmap& bitmap)
{
    // The label doubles as the window name, which SelectByLabel searches first.
    SetName(label_);
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    labelFont_ = wxFont(10, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD);
    {
        wxBitmap scratch(10, 10);
        wxMemoryDC dc(scratch);
        labelSize_ = dc.GetTextExtent(label_);
    }
    colour_ = bitmap;
    grey_ = wxBitmap(wxGrayImage(bitmap));
    // A picture 32 high with a label 15 high gives 32 + 15 + 2 = 49; without a valid picture just
    // the label and the 2 pixels count.
    const int height = (bitmap.IsOk() ? bitmap.GetHeight() : 0) + labelSize_.y + 2;
    buffer_ = wxBitmap(std::max(labelSize_.x, 1), std::max(height, 1));
    SetMinSize(buffer_.GetSize());
    Bind(wxEVT_ENTER_WINDOW, &wxOutBarItem::OnEnter, this);
    Bind(wxEVT_LEAVE_WINDOW, &wxOutBarItem::OnLeave, this);
    Bind(wxEVT_ERASE_BACKGROUND, &wxOutBarItem::OnErase, this);
    Bind(wxEVT_SIZE, &wxOutBarItem::OnSize, this);
    Bind(wxEVT_PAINT, &wxOutBarItem::OnPaint, this);
    Bind(wxEVT_LEFT_DOWN, &wxOutBarItem::OnLeftDown, this);
}

bool wxOutBarItem::Enable(bool enable)
{
    const bool changed = wxWindow::Enable(enable);
    // The pointer may already rest on the item when it is enabled, and no enter event would
    // follow, so the hover is worked out from the pointer's position. Disabling clears it.
    const bool hover = enable && PointerIsOver();
    if (changed || hover != hover_) {
        hover_ = hover;
        Redraw();
    }
    return changed;
}

void wxOutBarItem::SetHovered(bool hover)
{
    // HoverMovedTo calls this for every sibling, so items whose hover does not change must not be
    // redrawn.
    if (hover == hover_)
        return;
    hover_ = hover;
    Redraw();
}

bool wxOutBarItem::PointerIsOver() const
{
    return IsShownOnScreen() && GetScreenRect().Contains(wxGetMousePosition());
}

void wxOutBarItem::Render()
{
    const wxSize client = GetClientSize();
    if (client.x <= 0 || client.y <= 0)
        return;
    if (buffer_.GetSize() != client)
        buffer_ = wxBitmap(client);
    wxMemoryDC dc(buffer_);
    wxColour back = *wxWHITE;
    // Items with kHoverStyle show the hover colour and ignore the selection; the others show the
    // selection and ignore the hover.
    if (style_ & kHoverStyle)
        back = hover_ ? kHoverColour : *wxWHITE;
    else if (selected_)
        back = kSelectedColour;
    dc.SetBackground(wxBrush(back));
    dc.Clear();
    const wxBitmap& picture = CurrentPicture();
    if (picture.IsOk()) {
        // Rounded toward minus infinity, also when the picture is wider than the item.
        const int span = client.x - picture.GetWidth();
        // A span of 7 gives x = 3. A span of -5 gives -((5 + 1) / 2) = -3, where plain division
        // would give -2.
        const int x = span >= 0 ? span / 2 : -((-span + 1) / 2);
        dc.DrawBitmap(picture, x, 2, true);
    }
    dc.SetFont(labelFont_);
    const wxSize text = dc.GetTextExtent(label_);
    dc.SetTextForeground(*wxBLACK);
    // A label wider than the item starts at 0, so its beginning stays visible and its end is cut
    // off.
    dc.DrawText(label_, std::max((client.x - text.x) / 2, 0), client.y - labelSize_.y);
    dc.SelectObject(wxNullBitmap);
}

void wxOutBarItem::Redraw()
{
    Render();
    Refresh(false);
}

void wxOutBarItem::OnEnter(wxMouseEvent& event)
{
    // A leave event can be missed, for example while a menu is up, so the siblings are cleared
    // here rather than left to their own events.
    if (auto* bar = dynamic_cast<wxOutBar*>(GetParent()))
        bar->HoverMovedTo(this);
    SetHovered(IsEnabled());
    event.Skip();
}

void wxOutBarItem::OnLeave(wxMouseEvent& event)
{
    SetHovered(false);
    event.Skip();
}

void wxOutBarItem::OnErase(wxEraseEvent& event)
{
    Redraw();
    event.Skip();
}

void wxOutBarItem::OnSize(wxSizeEvent& event)
{
    Redraw();
    event.Skip();
}

void wxOutBarItem::OnPaint(wxPaintEvent& /*event*/)
{
    wxPaintDC dc(this);
    // A paint can arrive while the buffer still has another size, so it is rendered to the current
    // one first.
    if (buffer_.GetSize() != GetClientSize())
        Render();
    if (buffer_.IsOk())
        dc.DrawBitmap(buffer_, 0, 0);
}

void wxOutBarItem::OnLeftDown(wxMouseEvent& /*event*/)
{
    // A selected item has nothing to choose again. Items with kHoverStyle act as plain buttons and
    // send the event on every press.
    if (selected_ && !(style_ & kHoverStyle))
        return;
    wxCommandEvent choice(wxEVT_CHOICE, GetId());
    choice.SetEventObject(this);
    if (GetParent())
        GetParent()->GetEventHandler()->ProcessEvent(choice);
    // A menu or dialog that the click opened has ended by now, and the pointer
    // may have left while it was up.
    SetHovered(IsEnabled() && PointerIsOver());
}

wxOutBar::wxOutBar(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& /*size*/)
    : wxScrolledWindow(parent, id, position, wxSize(120, -1), wxVSCROLL | wxBORDER_SUNKEN, "panel")
{
    SetBackgroundColour(*wxWHITE);
    sizer_ = new wxBoxSizer(wxVERTICAL);
    // The window owns the sizer from here on and deletes it; sizer_ is just a way to reach it.
    SetSizer(sizer_);
    SetAutoLayout(true);
    Bind(wxEVT_CHOICE, &wxOutBar::OnItemSelected, this);
    Bind(wxEVT_SIZE, &wxOutBar::OnSize, this);
}

void wxOutBar::AddItem(wxOutBarItem* item)
{
    int labelWidth = 0;
    {
        wxBitmap scratch(100, 100);
        wxMemoryDC dc(scratch);
        dc.SetFont(item->GetLabelFont());
        labelWidth = dc.GetTextExtent(item->GetItemLabel()).x + 8;
    }
    const wxSize size = item->GetSize();
    // Width and height are each the largest seen so far, so the row size never shrinks as items
    // are added.
    itemSize_.x = std::max({itemSize_.x, size.x, labelWidth});
    itemSize_.y = std::max(itemSize_.y, size.y);
    sizer_->SetMinSize(itemSize_);
    if (selected_)
        selected_->SetSelected(false);
    sizer_->Add(item, 0, wxEXPAND | wxALL, 0);
    sizer_->Layout();
    ++count_;
    // One scroll unit is one pixel, and there is no horizontal scrolling: three items with a row
    // height of 50 give a range of 150.
    SetScrollbars(0, 1, 1, itemSize_.y * count_, 0, 0);
    selected_ = item;
    item->SetSelected(true);
}

// All names are tried before any label, so a later item with a matching name wins over an earlier
// one with a matching label. No wxEVT_CHOICE is sent, and the selection stays as it is when
// nothing matches.
bool wxOutBar::SelectByLabel(const wxString& label)
{
    wxOutBarItem* found = nullptr;
    for (wxWindow* child : GetChildren()) {
        auto* item = dynamic_cast<wxOutBarItem*>(child);
        if (item && item->GetName() == label) {
            found = item;
            break;
        }
    }
    if (!found) {
        for (wxWindow* child : GetChildren()) {
            auto* item = dynamic_cast<wxOutBarItem*>(child);
            if (item && item->GetItemLabel() == label) {
                found = item;
                break;
            }
        }
    }
    if (!found)
        return false;
    Select(found);
    return true;
}

void wxOutBar::Select(wxOutBarItem* item)
{
    // Clearing comes before setting, so selecting the item that is already selected leaves it
    // selected.
    if (selected_) {
        selected_->SetSelected(false);
        selected_->Redraw();
    }
    selected_ = item;
    item->SetSelected(true);
    item->Redraw();
}

void wxOutBar::HoverMovedTo(const wxOutBarItem* item)
{
    for (wxWindow* child : GetChildren()) {
        auto* other = dynamic_cast<wxOutBarItem*>(child);
        if (other != nullptr && other != item)
            other->SetHovered(false);
    }
}

void wxOutBar::OnItemSelected(wxCommandEvent& event)
{
    for (wxWindow* child : GetChildren()) {
        auto* item = dynamic_cast<wxOutBarItem*>(child);
        // The match goes by identifier, so items need distinct ones: with duplicates the first
        // child would be selected whichever was clicked.
        if (item && item->GetId() == event.GetId()) {
            Select(item);
            break;
        }
    }
    // Skipping lets the event go on to the bar's parents, where the program can react with the
    // selection already moved.
    event.Skip();
}

void wxOutBar::OnSize(wxSizeEvent& event)
{
    Layout();
    event.Skip();
}

} // namespace qvx::app
