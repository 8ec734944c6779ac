/*
 * Builds a dialog that shows device, folder and system values above a legal notice, and sizes it
 * to the display. The constructor creates empty value labels under fixed ids, and FillInformation
 * later finds them by these ids and writes the texts from info_. The same method then works out
 * the size: BodyRoom says how much the display leaves, WrapNotice breaks the notice to a width,
 * and the scrolled area gets bars only where the content does not fit. GrowToContent corrects the
 * width once the dialog is on screen.
 */
#include "server/dialogs/AboutDialog.h"

#include "libqvxcommon/gui/AppBitmap.h"

#include <algorithm>

#include <wx/button.h>
#include <wx/dcclient.h>
#include <wx/display.h>
#include <wx/hyperlink.h>
#include <wx/scrolwin.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

namespace qvx::server {

namespace {

// FillInformation and WrapNotice find the notice by this id, so no other control of the dialog may
// use it.
constexpr int kNotice = 10017;
// Kept free for the box's frame while the toolkit does not know it yet
// (before the first box of this kind was shown).
constexpr int kFrameAllowance = 40;

wxFont LabelFont(bool bold)
{
    return wxFont(10, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, bold ? wxFONTWEIGHT_BOLD : wxFONTWEIGHT_NORMAL);
}

// Each row pairs a bold caption with an empty value label that carries the row's id. The captions
// share one id and cannot be looked up singly. The caller must add the returned sizer to another
// one, which then owns it.
wxSizer* Group(wxWindow* parent, const wxString& title, std::initializer_list<std::pair<wxString, int>> rows)
{
    auto* box = new wxStaticBoxSizer(
        new wxStaticBox(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize, 0, "groupBox"), wxVERTICAL);
    auto* grid = new wxFlexGridSizer(2, 0, 8);
    // The value column takes the spare width, so the captions keep their natural width.
    grid->AddGrowableCol(1);
    for (const auto& [label, id] : rows) {
        // The labels are children of the static box, not of its parent, as wxWidgets recommends
        // for controls inside a box.
        auto* name = new wxStaticText(box->GetStaticBox(), 10001, label);
        name->SetFont(LabelFont(true));
        grid->Add(name, 0, wxALIGN_CENTER_VERTICAL);
        auto* value = new wxStaticText(box->GetStaticBox(), id, wxEmptyString);
        value->SetFont(LabelFont(false));
        grid->Add(value, 0, wxEXPAND | wxALIGN_CENTER_VERTICAL);
    }
    box->Add(grid, 0, wxEXPAND | wxALL, 5);
    return box;
}

} // namespace

wxString AboutVersionText(const std::string& longVersion)
{
    // The pointer size gives the width of the build: 8 bytes become "(64bit)".
    return wxString::FromUTF8(longVersion) + wxString::Format(" (%dbit)", static_cast<int>(sizeof(void*) * 8));
}

AboutDialog::AboutDialog(wxWindow* parent, wxWindowID id, const wxString& title)
    : wxDialog(parent, id, title, wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE, "dialog")
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* head = new wxFlexGridSizer(2, 0, 0);
    head->Add(new wxStaticBitmap(this, 10000, common::CreateAppBitmap(2)), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    auto* product = new wxStaticText(this, 10001, "Lintavo for\nQVX-RS232 / QVX-RS485", wxDefaultPosition,
                                     wxDefaultSize, wxALIGN_CENTRE_HORIZONTAL);
    product->SetFont(wxFont(12, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD));
    head->Add(product, 0, wxALIGN_CENTER | wxALL, 15);
    top->Add(head, 0, wxALIGN_CENTER | wxALL, 5);

    // Only this middle part scrolls. The picture above and the button below belong to the dialog
    // itself and stay visible on a small display.
    body_ = new wxScrolledWindow(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxVSCROLL | wxHSCROLL, "body");
    body_->SetScrollRate(8, 8);
    auto* inner = new wxBoxSizer(wxVERTICAL);
    inner->Add(Group(body_, _("Device information"),
                   {{_("Product:"), 10002},
                    {_("Serial number:"), 10003},
                    {_("Board:"), 10004},
                    {_("Version:"), 10005},
                    {_("Firmware"), 10006},
                    {_("Port:"), 10007}}),
               0, wxEXPAND | wxALL, 5);
    inner->Add(Group(body_, _("Directory information"),
                   {{_("Max record size:"), 10009},
                    {_("Installation folder:"), 10010},
                    {_("Working directory:"), 10011},
                    {_("Current cache file:"), 10012},
                    {_("Data fifo size:"), 10013}}),
               0, wxEXPAND | wxALL, 5);
    inner->Add(Group(body_, _("Additional information"),
                     {{_("OS Version:"), 10014}, {_("Socket port:"), 10015}, {_("Process ID:"), 10016}}),
               0, wxEXPAND | wxALL, 5);

    auto* legal = new wxStaticBoxSizer(
        new wxStaticBox(body_, wxID_ANY, _("Legal notice"), wxDefaultPosition, wxDefaultSize, 0, "groupBox"),
        wxVERTICAL);
    // The unwrapped text is kept, because Wrap puts line breaks into the label and each new
    // wrapping must start from the original.
    noticeText_ = _("This program is protected by copyright law. Copying or distributing it, in whole or in part, "
                    "without the permission of VORNIKA is not allowed.");
    auto* notice = new wxStaticText(legal->GetStaticBox(), kNotice, noticeText_);
    notice->SetFont(LabelFont(false));
    legal->Add(notice, 0, wxEXPAND | wxALL, 5);
    legal->Add(new wxStaticText(legal->GetStaticBox(), wxID_ANY, _("For more information and update look at:")), 0,
               wxLEFT | wxRIGHT | wxTOP, 5);
    legal->Add(new wxHyperlinkCtrl(legal->GetStaticBox(), 10018, "www.vornika.example", "https://www.vornika.example"),
               0, wxLEFT | wxRIGHT, 5);
    legal->Add(
        new wxStaticText(legal->GetStaticBox(), wxID_ANY, _("The manual is shown by your desktop's PDF reader.")), 0,
        wxALL, 5);
    inner->Add(legal, 0, wxEXPAND | wxALL, 5);
    body_->SetSizer(inner);
    top->Add(body_, 1, wxEXPAND);

    // With the id wxID_CANCEL the toolkit closes the dialog on a click and on Escape without a
    // handler here.
    top->Add(new wxButton(this, wxID_CANCEL, _("Close")), 0, wxALIGN_CENTER | wxALL, 5);
    SetSizer(top);
    // Needs both sizers in place, since it measures through GetSizer of the dialog and of the
    // scrolled area.
    FillInformation();
    // The correction is put off with CallAfter, so that it runs after the show event has been
    // handled. The event also comes on hiding, when nothing is to be done.
    Bind(wxEVT_SHOW, [this](wxShowEvent& e) {
        e.Skip();
        if (e.IsShown())
            CallAfter([this] { GrowToContent(); });
    });
}

// Gives an empty string for an id that no control has.
wxString AboutDialog::ValueText(int id) const
{
    const wxWindow* window = FindWindow(id);
    return window != nullptr ? window->GetLabel() : wxString();
}

void AboutDialog::FillInformation()
{
    // The ids must match those given to the groups in the constructor. A value whose label is not
    // found is skipped without a message.
    const std::pair<int, wxString> values[] = {
        {10002, info_.product},
        {10003, info_.serialNumber},
        {10004, info_.board},
        {10005, info_.version},
        {10006, info_.firmware},
        {10007, info_.port},
        {10009, wxString::Format("%lld", static_cast<long long>(info_.maxRecordSize))},
        {10010, info_.installationFolder},
        {10011, info_.workingDirectory},
        {10012, info_.cacheFile},
        {10013, wxString::Format("%u", static_cast<unsigned>(info_.fifoSize))},
        {10014, info_.osVersion},
        {10015, wxString::Format("%d", static_cast<int>(info_.socketPort))},
        {10016, wxString::Format("%d", static_cast<int>(info_.processId))},
    };
    for (const auto& [id, text] : values)
        if (wxWindow* window = FindWindow(id))
            window->SetLabel(text);

    // The values decide the natural width: the notice is kept out of it,
    // then wrapped to the width it is shown at.
    auto* notice = dynamic_cast<wxStaticText*>(FindWindow(kNotice));
    if (notice == nullptr)
        return;
    // Brings back the full text, so that a repeated call does not measure the line breaks of the
    // one before.
    notice->SetLabel(noticeText_);
    // The tiny minimum width stands in for the long unwrapped line, which would otherwise set the
    // width of the whole area.
    notice->SetMinSize(wxSize(10, -1));
    wxSizer* inner = body_->GetSizer();
    const wxSize natural = inner->GetMinSize();
    // Where the notice sits within the area: laid out at the natural width.
    inner->SetDimension(wxPoint(0, 0), natural);
    // The borders and the frame around the notice: with a natural width of 500 and a notice 470
    // wide this is 30, and a shown width of 400 leaves 370 for the text.
    const int noticeMargin = natural.x - notice->GetSize().x;

    // BodyRoom also sets the minimum size of body_ to zero; the final size is set further down.
    const wxSize room = BodyRoom();
    const int scrollBar = wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, this);
    const int shownWidth = std::min(natural.x, room.x);
    WrapNotice(shownWidth - noticeMargin);
    // Measured again, because the wrapped notice now has its real height.
    wxSize full = inner->GetMinSize();
    const bool scrollDown = full.y > room.y;
    // With a natural width of 600, room for 610 and a bar of 16, the content may be 594 wide, so
    // the notice is wrapped more narrowly and may grow taller.
    if (scrollDown) {
        // The vertical bar takes its width from the notice's.
        WrapNotice(std::min(natural.x, room.x - scrollBar) - noticeMargin);
        full = inner->GetMinSize();
    }
    // The vertical bar counts as width here. Content of 400 by 900 in a room of 1000 by 700 with a
    // bar of 16 needs 416 across, so it scrolls down only and is shown at 416 by 700.
    const bool scrollAcross = full.x + (scrollDown ? scrollBar : 0) > room.x;
    const wxSize shown(std::min(full.x + (scrollDown ? scrollBar : 0), room.x),
                       std::min(full.y + (scrollAcross ? scrollBar : 0), room.y));
    body_->SetMinSize(shown);
    // The scrolled area gets the full content size, while its minimum size above is only the
    // visible part.
    body_->SetVirtualSize(full);
    // Resizes the dialog to the new minimum of its sizer and makes that its smallest size.
    GetSizer()->SetSizeHints(this);
    Layout();
    body_->FitInside();
}

void AboutDialog::GrowToContent()
{
    // Once shown, the toolkit's scrolled area can keep room for scroll bars
    // that it does not show: the groups' right edges would be cut. The area
    // grows by what it lacks, as far as the display allows.
    const int lacking = body_->GetSizer()->GetMinSize().x - body_->GetClientSize().x;
    // Nothing is missing in the usual case, and a repeated show does not widen the dialog again.
    if (lacking <= 0)
        return;
    // GetFromWindow gives a negative number when the window is on no display; the first display is
    // used then.
    const int index = wxDisplay::GetFromWindow(this);
    const wxRect area = wxDisplay(static_cast<unsigned>(index < 0 ? 0 : index)).GetClientArea();
    // If 16 pixels are lacking and a dialog of 1910 stands on a display of 1920, it grows by 10
    // and the rest stays reachable by scrolling.
    const int grow = std::min(lacking, area.width - GetSize().x);
    if (grow <= 0)
        return;
    body_->SetMinSize(body_->GetMinSize() + wxSize(grow, 0));
    GetSizer()->SetSizeHints(this);
    Layout();
    body_->FitInside();
}

// Returns the largest size that the scrolled area may take on the display. The minimum size of
// body_ is zero afterwards, so the caller must set it again before the dialog is laid out.
wxSize AboutDialog::BodyRoom()
{
    // The parent's display is asked first, because the dialog itself may not have been placed yet.
    const int index = wxDisplay::GetFromWindow(GetParent() != nullptr ? GetParent() : this);
    const wxRect area = wxDisplay(static_cast<unsigned>(index < 0 ? 0 : index)).GetClientArea();
    wxSize frame = GetSize() - GetClientSize();
    if (frame.y <= 0)
        frame = wxSize(std::max(frame.x, 0), kFrameAllowance);
    // The picture, the button and their borders.
    body_->SetMinSize(wxSize(0, 0));
    // With the scrolled area at zero, the sizer's minimum height is what the other parts need.
    const wxSize fixed = GetSizer()->GetMinSize();
    // For a display height of 1080, a frame of 40 and fixed parts of 150 the height is 890. The
    // floor of 100 keeps a tiny display from giving a zero or negative size.
    return wxSize(std::max(100, area.width - frame.x), std::max(100, area.height - frame.y - fixed.y));
}

// Expects the notice to exist; FillInformation returns before the first call when it does not.
void AboutDialog::WrapNotice(int width)
{
    auto* notice = dynamic_cast<wxStaticText*>(FindWindow(kNotice));
    notice->SetLabel(noticeText_);
    // A width below 100 is raised to 100, as a narrow room less the margin could even be negative.
    notice->Wrap(std::max(100, width));
    // It keeps room for its longest line: given less, the toolkit would wrap
    // it once more and the last line would fall below the notice's height.
    wxClientDC dc(notice);
    // The text must be measured in the notice's own font, not in the default font of the drawing
    // context.
    dc.SetFont(notice->GetFont());
    wxCoord textWidth = 0, textHeight = 0;
    dc.GetMultiLineTextExtent(notice->GetLabel(), &textWidth, &textHeight);
    // The two extra pixels keep the longest line from being exactly as wide as its label.
    notice->SetMinSize(wxSize(textWidth + 2, textHeight));
}

} // namespace qvx::server
