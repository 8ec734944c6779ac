#include "server/dialogs/AboutDialog.h"

#include "libqvxcommon/gui/AppBitmap.h"

#include <algorithm>

#include <wx/button.h>
#include <wx/dcclient.h>
#include <wx/hyperlink.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

namespace qvx::server {

namespace {

constexpr int kNotice = 10017;

wxFont LabelFont(bool bold)
{
    return wxFont(10, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, bold ? wxFONTWEIGHT_BOLD : wxFONTWEIGHT_NORMAL);
}

wxSizer* Group(wxWindow* parent, const wxString& title, std::initializer_list<std::pair<wxString, int>> rows)
{
    auto* box = new wxStaticBoxSizer(
        new wxStaticBox(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize, 0, "groupBox"), wxVERTICAL);
    auto* grid = new wxFlexGridSizer(2, 0, 8);
    grid->AddGrowableCol(1);
    for (const auto& [label, id] : rows) {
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

    top->Add(Group(this, _("Device information"),
                   {{_("Product:"), 10002},
                    {_("Serial number:"), 10003},
                    {_("Board:"), 10004},
                    {_("Version:"), 10005},
                    {_("Firmware"), 10006},
                    {_("Port:"), 10007}}),
             0, wxEXPAND | wxALL, 5);
    top->Add(Group(this, _("Directory information"),
                   {{_("Max record size:"), 10009},
                    {_("Installation folder:"), 10010},
                    {_("Working directory:"), 10011},
                    {_("Current cache file:"), 10012},
                    {_("Data fifo size:"), 10013}}),
             0, wxEXPAND | wxALL, 5);
    top->Add(Group(this, _("Additional information"),
                   {{_("OS Version:"), 10014}, {_("Socket port:"), 10015}, {_("Process ID:"), 10016}}),
             0, wxEXPAND | wxALL, 5);

    auto* legal = new wxStaticBoxSizer(
        new wxStaticBox(this, wxID_ANY, _("Legal notice"), wxDefaultPosition, wxDefaultSize, 0, "groupBox"),
        wxVERTICAL);
    auto* notice = new wxStaticText(
        legal->GetStaticBox(), kNotice,
        _("This program is protected by copyright law. Copying or distributing it, in whole or in part, "
          "without the permission of VORNIKA is not allowed."));
    notice->SetFont(LabelFont(false));
    legal->Add(notice, 0, wxEXPAND | wxALL, 5);
    legal->Add(new wxStaticText(legal->GetStaticBox(), wxID_ANY, _("For more information and update look at:")), 0,
               wxLEFT | wxRIGHT | wxTOP, 5);
    legal->Add(new wxHyperlinkCtrl(legal->GetStaticBox(), 10018, "www.vornika.example", "https://www.vornika.example"),
               0, wxLEFT | wxRIGHT, 5);
    legal->Add(
        new wxStaticText(legal->GetStaticBox(), wxID_ANY, _("The manual is shown by your desktop's PDF reader.")), 0,
        wxALL, 5);
    top->Add(legal, 0, wxEXPAND | wxALL, 5);

    top->Add(new wxButton(this, wxID_CANCEL, _("Close")), 0, wxALIGN_CENTER | wxALL, 5);
    SetSizerAndFit(top);
}

wxString AboutDialog::ValueText(int id) const
{
    const wxWindow* window = FindWindow(id);
    return window != nullptr ? window->GetLabel() : wxString();
}

void AboutDialog::FillInformation()
{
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
    // The notice keeps its natural width out of the size computation, so the
    // values decide the width; then it is wrapped to that width.
    auto* notice = dynamic_cast<wxStaticText*>(FindWindow(kNotice));
    if (notice != nullptr) {
        notice->SetLabel(notice->GetLabel());
        notice->SetMinSize(wxSize(10, -1));
    }
    GetSizer()->SetSizeHints(this);
    Layout();
    if (notice != nullptr) {
        // Wrapped to the width the notice was given; then it keeps room for
        // its longest line. Without that the dialog shrinks below that line
        // once the notice is wrapped, the toolkit wraps it once more and the
        // last line falls below the notice's height.
        notice->Wrap(std::max(100, notice->GetSize().x - 8));
        wxClientDC dc(notice);
        dc.SetFont(notice->GetFont());
        wxCoord textWidth = 0, textHeight = 0;
        dc.GetMultiLineTextExtent(notice->GetLabel(), &textWidth, &textHeight);
        notice->SetMinSize(wxSize(textWidth + 2, textHeight));
        GetSizer()->SetSizeHints(this);
        Layout();
    }
}

} // namespace qvx::server
