#pragma once

#include <wx/datetime.h>
#include <wx/dialog.h>

#include <cstdint>
#include <optional>

class wxDatePickerCtrl;
class wxSpinCtrl;

namespace qvx::app::settings {

// "Adapt the record start date/time": a date and a time of day, local time,
// opened on the record's start as shown now; "Revert to the origin date/time"
// goes back to the record's own start.
class RecordDateTime : public wxDialog {
public:
    enum { IdText = 10006, IdDate = 10012, IdHour = 10013, IdMinute = 10014, IdSecond = 10015, IdRevert = 10016 };

    RecordDateTime(wxWindow* parent, wxWindowID id, const wxDateTime& origin);

    void SetDateTime(const wxDateTime& when);
    // The picked date at the picked time of day; invalid when no date is picked.
    wxDateTime GetDateTime() const;

private:
    void OnRevert(wxCommandEvent& event);

    wxDateTime origin_;
    wxDatePickerCtrl* date_ = nullptr;
    wxSpinCtrl* hour_ = nullptr;
    wxSpinCtrl* minute_ = nullptr;
    wxSpinCtrl* second_ = nullptr;
};

// The chosen moment as seconds since 1970; nothing for an invalid one.
std::optional<std::int64_t> SecondsSince1970(const wxDateTime& when);

} // namespace qvx::app::settings
