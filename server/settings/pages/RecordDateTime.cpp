/*
 * Lets the user pick a date and a time of day, and turns a moment into seconds since 1970. The
 * date picker and three spin controls hold the state between SetDateTime and GetDateTime. The
 * origin is kept apart from them, so reverting still works after the caller has shown another
 * moment. An invalid wxDateTime stands for no date in both directions.
 */
#include "server/settings/pages/RecordDateTime.h"

#include "server/settings/pages/PageLayout.h"

#include <wx/button.h>
#include <wx/datectrl.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

namespace qvx::app::settings {

namespace {

// The range starts at 0, so a high of 23 or 59 keeps the field within what wxDateTime accepts.
wxSpinCtrl* MakeTimeField(wxWindow* parent, int id, int high)
{
    return new wxSpinCtrl(parent, id, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS, 0, high, 0);
}

} // namespace

RecordDateTime::RecordDateTime(wxWindow* parent, wxWindowID id, const wxDateTime& origin)
    : wxDialog(parent, id, _("Adapt the record start date/time")), origin_(origin)
{
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(new wxStaticText(this, IdText,
                                 _("Adapt the date and time for all events of the current record.\nThe record file "
                                   "will not changed til you save the record again!")),
                0, wxALL, 8);

    auto* box = MakeBox(this, _("Record start date"), wxHORIZONTAL);
    wxWindow* inside = box->GetStaticBox();
    auto* dateColumn = new wxBoxSizer(wxVERTICAL);
    // wxDP_ALLOWNONE lets the user clear the date, and it is also what allows SetDateTime to hand
    // the picker an invalid one.
    date_ = new wxDatePickerCtrl(inside, IdDate, origin, wxDefaultPosition, wxSize(140, -1),
                                 wxDP_DROPDOWN | wxDP_SHOWCENTURY | wxDP_ALLOWNONE);
    dateColumn->Add(date_);
    dateColumn->Add(new wxStaticText(inside, wxID_ANY, _("Date")));
    box->Add(dateColumn, 0, wxALL, 4);

    // Five columns hold field, colon, field, colon, field; the spacers below fill the colon
    // columns so that each caption stands under its field.
    auto* time = new wxFlexGridSizer(5, wxSize(4, 2));
    hour_ = MakeTimeField(inside, IdHour, 23);
    minute_ = MakeTimeField(inside, IdMinute, 59);
    second_ = MakeTimeField(inside, IdSecond, 59);
    time->Add(hour_);
    time->Add(new wxStaticText(inside, wxID_ANY, ":"), 0, wxALIGN_CENTER_VERTICAL);
    time->Add(minute_);
    time->Add(new wxStaticText(inside, wxID_ANY, ":"), 0, wxALIGN_CENTER_VERTICAL);
    time->Add(second_);
    time->Add(new wxStaticText(inside, wxID_ANY, _("Hour")));
    time->AddSpacer(0);
    time->Add(new wxStaticText(inside, wxID_ANY, _("Minute")));
    time->AddSpacer(0);
    time->Add(new wxStaticText(inside, wxID_ANY, _("Seconds")));
    box->Add(time, 0, wxALL, 4);
    column->Add(box, 0, wxEXPAND | wxLEFT | wxRIGHT, 8);

    column->Add(new wxButton(this, IdRevert, _("Revert to the origin date/time")), 0, wxALL, 8);
    column->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 8);
    SetSizerAndFit(column);

    Bind(wxEVT_BUTTON, &RecordDateTime::OnRevert, this, IdRevert);
    // The picker already has the origin's date, but the time fields were created at 0 and get
    // their values here.
    SetDateTime(origin);
}

void RecordDateTime::SetDateTime(const wxDateTime& when)
{
    // An invalid moment clears the date and puts the time at 0:00:00.
    date_->SetValue(when.IsValid() ? when.GetDateOnly() : wxDefaultDateTime);
    hour_->SetValue(when.IsValid() ? when.GetHour() : 0);
    minute_->SetValue(when.IsValid() ? when.GetMinute() : 0);
    second_->SetValue(when.IsValid() ? when.GetSecond() : 0);
}

wxDateTime RecordDateTime::GetDateTime() const
{
    wxDateTime when = date_->GetValue();
    if (!when.IsValid())
        return wxDefaultDateTime;
    // The picker supplies the day alone; 5 March with 14, 30 and 0 in the fields gives 14:30:00 on
    // that day.
    when.SetHour(static_cast<wxDateTime::wxDateTime_t>(hour_->GetValue()));
    when.SetMinute(static_cast<wxDateTime::wxDateTime_t>(minute_->GetValue()));
    when.SetSecond(static_cast<wxDateTime::wxDateTime_t>(second_->GetValue()));
    return when;
}

void RecordDateTime::OnRevert(wxCommandEvent&)
{
    SetDateTime(origin_);
}

std::optional<std::int64_t> SecondsSince1970(const wxDateTime& when)
{
    if (!when.IsValid())
        return std::nullopt;
    // The inner value counts milliseconds since 1970 in UTC, so 1500 gives 1.
    return when.GetValue().GetValue() / 1000;
}

} // namespace qvx::app::settings
