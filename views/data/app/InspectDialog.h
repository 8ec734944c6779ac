#pragma once

#include "libqvxcommon/core/LogEvent.h"
#include "libqvxcommon/core/LogInfo.h"
#include "libqvxcommon/ipc/SharedArray.h"
#include "libqvxcommon/ipc/SharedType.h"

#include <wx/dialog.h>
#include <wx/stattext.h>

namespace qvx::app::dataview {

// The modeless data inspector: position, input, line error or gap, absolute
// date and time, the time to the view's previous and next byte, and the value
// in four notations, for the event under the dump's cursor. It reopens where
// it was last closed (for the life of the process).
class InspectDialog : public wxDialog {
public:
    static constexpr int kClosedCommand = 6013;
    enum ValueId {
        kPositionId = 10001,
        kStateId,
        kDateTimeId,
        kPreviousId,
        kNextId,
        kDecimalId,
        kHexId,
        kAsciiId,
        kBinaryId,
    };

    InspectDialog(wxWindow* parent, qvx::ipc::SharedType<qvx::common::LogInfo>& info,
                  qvx::ipc::SharedArray<qvx::common::LogEvent>& events);

    // view: the frame's view filter (0 A, 1 B, 2 A+B). An invalid event
    // blanks only the values.
    void ShowEvent(const qvx::common::LogEvent& event, int view);
    void ClearValues();
    wxString ValueText(int id) const;

private:
    void CreateControls();
    wxStaticText* AddValue(wxWindow* box, wxSizer* grid, const wxString& label, int id, const wxString& initial,
                           int minimumWidth);
    void SetValue(int id, const std::string& utf8);
    void OnClose(wxCloseEvent& event);
    void OnCloseButton(wxCommandEvent& event);
    void NotifyClosed();

    qvx::ipc::SharedType<qvx::common::LogInfo>& info_;
    qvx::ipc::SharedArray<qvx::common::LogEvent>& events_;
};

} // namespace qvx::app::dataview
