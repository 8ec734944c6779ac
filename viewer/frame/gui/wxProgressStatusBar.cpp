#include "viewer/frame/gui/wxProgressStatusBar.h"

#include "viewer/frame/gui/ToolPictures.h"

#include <algorithm>

#include <wx/brush.h>
#include <wx/button.h>
#include <wx/graphics.h>
#include <wx/intl.h>
#include <wx/pen.h>

namespace qvx::app {

namespace {

// A small stop sign: a red square with a white cross.
wxBitmap AbortPicture(const wxColour& fill)
{
    return DrawTransparentBitmap(wxSize(14, 14), [&](wxGraphicsContext& gc) {
        gc.SetPen(*wxTRANSPARENT_PEN);
        gc.SetBrush(wxBrush(fill));
        gc.DrawRoundedRectangle(1, 1, 12, 12, 2);
        gc.SetPen(gc.CreatePen(wxGraphicsPenInfo(*wxWHITE).Width(2).Cap(wxCAP_ROUND)));
        gc.StrokeLine(4.5, 4.5, 9.5, 9.5);
        gc.StrokeLine(9.5, 4.5, 4.5, 9.5);
    });
}

} // namespace

wxProgressStatusBar::wxProgressStatusBar(wxWindow* parent, wxWindowID id, long style, int gaugeWidth)
    : DeferredStatusBar(parent, id, style, "statusBar"), gaugeWidth_(gaugeWidth)
{
    // Repainted with each new text: its background is the theme's, drawn
    // without a device context for an erase event that nothing handles.
    SetBackgroundStyle(wxBG_STYLE_SYSTEM);
    gauge_ = new wxGauge(this, wxID_ANY, 100, wxDefaultPosition, wxDefaultSize, wxGA_HORIZONTAL, wxDefaultValidator,
                         "gauge");
    gauge_->SetValue(0);
    // Without a border: a status bar field is too low for GTK's button frame
    // and the picture inside it.
    abortButton_ = new wxBitmapButton(this, kAbortButtonId, AbortPicture(wxColour(200, 40, 40)), wxDefaultPosition,
                                      wxDefaultSize, wxBORDER_NONE | wxBU_EXACTFIT, wxDefaultValidator, "button");
    abortButton_->SetBitmapPressed(AbortPicture(wxColour(140, 20, 20)));
    abortButton_->SetBitmapFocus(AbortPicture(wxColour(220, 70, 70)));
    abortButton_->SetBitmapDisabled(AbortPicture(wxColour(160, 160, 160)));
    abortButton_->SetToolTip(_("Abort"));
    gauge_->Hide();
    abortButton_->Hide();
    Bind(wxEVT_SIZE, &wxProgressStatusBar::OnSize, this);
    Bind(wxEVT_BUTTON, &wxProgressStatusBar::OnAbort, this);
}

void wxProgressStatusBar::NotifyAbort()
{
    if (wxWindow* parent = GetParent())
        wxQueueEvent(parent->GetEventHandler(), new wxCommandEvent(wxEVT_MENU, GetId()));
}

void wxProgressStatusBar::SetFieldsCount(int n, const int* widths)
{
    widths_.clear();
    for (int i = 0; i < n; ++i)
        widths_.push_back(widths != nullptr ? widths[i] : -1);
    // The two extra fields have no width until a job runs.
    widths_.push_back(ButtonFieldWidth());
    widths_.push_back(shown_ ? gaugeWidth_ : 0);
    Relayout();
}

void wxProgressStatusBar::ShowProgress(bool show)
{
    shown_ = show;
    if (widths_.size() < 2)
        SetFieldsCount(static_cast<int>(widths_.size()));
    const std::size_t button = widths_.size() - 2;
    widths_[button] = ButtonFieldWidth();
    widths_[button + 1] = show ? gaugeWidth_ : 0;
    Relayout();
    gauge_->Show(show);
    abortButton_->Show(show && (GetWindowStyle() & kAbortButton) != 0);
    wxSizeEvent size(GetSize(), GetId());
    size.SetEventObject(this);
    GetEventHandler()->ProcessEvent(size);
}

int wxProgressStatusBar::ButtonFieldWidth() const
{
    return shown_ && (GetWindowStyle() & kAbortButton) ? GetSize().y + 2 : 0;
}

void wxProgressStatusBar::SetProgress(int value)
{
    gauge_->SetValue(value);
}

bool wxProgressStatusBar::TakeAborted()
{
    const bool was = aborted_;
    aborted_ = false;
    return was;
}

void wxProgressStatusBar::Relayout()
{
    const int count = static_cast<int>(widths_.size());
    std::vector<int> styles(widths_.size(), wxSB_NORMAL);
    if (count >= 2)
        styles[count - 2] = styles[count - 1] = wxSB_FLAT;
    wxStatusBar::SetFieldsCount(count, widths_.data());
    SetStatusStyles(count, styles.data());
    Refresh();
}

void wxProgressStatusBar::OnSize(wxSizeEvent& event)
{
    const int count = GetFieldsCount();
    // A field of no width has a rectangle narrower than nothing (its border
    // taken off), which GTK refuses as a size.
    const auto place = [this](int field, wxWindow* child) {
        wxRect rect;
        if (GetFieldRect(field, rect))
            child->SetSize(rect.x, rect.y, std::max(rect.width, 0), std::max(rect.height, 0));
    };
    if (count >= 2) {
        place(count - 2, abortButton_);
        place(count - 1, gauge_);
    }
    event.Skip(false);
}

void wxProgressStatusBar::OnAbort(wxCommandEvent& event)
{
    if (event.GetEventObject() != abortButton_) {
        event.Skip();
        return;
    }
    aborted_ = true;
    NotifyAbort();
}

} // namespace qvx::app
