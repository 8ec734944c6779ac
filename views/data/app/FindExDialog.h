#pragma once

#include "libqvxcommon/core/LogEvent.h"
#include "views/data/core/DataFinder.h"

#include <wx/dialog.h>

#include <vector>

class kvwTextEntry;
class wxBookCtrlEvent;
class wxCheckBox;
class wxGauge;
class wxNotebook;
class wxRadioBox;
class wxRadioButton;
class wxStaticText;
class wxTextCtrl;

namespace qvx::app::dataview {

// The modeless "Find data event" dialog: what to look for (a pattern, a
// delay between two data events, errors and gaps), the progress, and the
// matches found since the last Start, stepped through with Prev and Next.
// It searches nothing itself: its buttons send menu commands to the parent
// frame at once, and the frame reads the settings and calls back.
class FindExDialog : public wxDialog {
public:
    enum Id {
        kNotebookId = 11000,
        kGaugeId = 11002,
        kFromCursorId = 11004,
        kStartId = 11005,
        kPrevId = 11006,
        kNextId = 11007,
        kAbortId = 11008,
        kCloseId = 11009,
        kPatternId = 11010,
        kMinimumId = 11011,
        kAndId = 11012,
        kOrId = 11013,
        kMaximumId = 11014,
        kOrderId = 11015,
        kParityId = 11016,
        kFramingId = 11017,
        kBreakId = 11018,
        kGapsId = 11019,
        kMessageId = 11020,
        kHelpId = 5009,
    };
    // The commands sent to the parent.
    enum Command {
        kClosed = 6007,
        kFindFromStart = 6008,
        kFindNext = 6009,
        kStepNext = 6010,
        kStepPrevious = 6011,
        kFindAbort = 6012,
        kHelpCommand = 5015,
    };
    enum Page { kPatternPage = 0, kDelayPage = 1, kErrorsPage = 2 };

    FindExDialog(wxWindow* parent, int viewMode);

    int GetPage() const;
    void GetPattern(wxString& text) const;
    // The delay page: the two texts in nanoseconds, the AND choice and the
    // order (0 any, 1 A to B, 2 B to A; 0 unless the view shows both inputs).
    void GetDelaySettings(DelaySettings& settings) const;
    // Framing 1, parity 2, break 4, gaps 8; false when none is ticked.
    bool GetErrorFlags(int& flags) const;
    void MarkPatternError(bool error);
    // The line under the progress: what went wrong, or that nothing was found. It
    // speaks of the page its search ran from and shows on that page only.
    void SetMessage(const wxString& text);
    // The message as shown now (empty on another page than its own).
    wxString GetMessage() const;
    bool IsFromCursor() const;
    void SetSearching(bool searching);
    bool IsSearching() const { return searching_; }
    // 0..100; anything else is ignored.
    void SetProgress(int percent);
    void SetViewMode(int mode);
    // The keyboard goes to the shown page's first field, so a user types at once.
    void FocusEntry();
    void AddMatch(const qvx::common::LogEvent& event);
    bool GetCurrentMatch(qvx::common::LogEvent& event) const;
    bool GetLastMatch(qvx::common::LogEvent& event) const;
    std::size_t MatchCount() const { return matches_.size(); }

private:
    void CreateControls();
    wxWindow* CreatePatternPage(wxNotebook* book);
    wxWindow* CreateDelayPage(wxNotebook* book);
    wxWindow* CreateErrorsPage(wxNotebook* book);
    void UpdateControls();
    void UpdateMatchText();
    void Send(int command, const wxString& text = wxString());
    void ShowMessage();
    void OnPageChanged(wxBookCtrlEvent& event);
    void OnPatternEnter(wxCommandEvent& event);
    void OnStart(wxCommandEvent& event);
    void OnPrev(wxCommandEvent& event);
    void OnNext(wxCommandEvent& event);
    void OnAbort(wxCommandEvent& event);
    void OnClose(wxCommandEvent& event);
    void OnHelp(wxCommandEvent& event);
    void OnCloseWindow(wxCloseEvent& event);
    void CloseAndNotify();

    int viewMode_;
    bool searching_ = false;
    std::vector<qvx::common::LogEvent> matches_;
    std::size_t current_ = 0;
    wxString messageText_;
    int messagePage_ = kPatternPage; // the page of the search the message is about
    int searchPage_ = kPatternPage; // the page of the last Start or Next
    wxNotebook* notebook_ = nullptr;
    wxGauge* gauge_ = nullptr;
    wxStaticText* matchText_ = nullptr;
    wxStaticText* message_ = nullptr;
    wxCheckBox* fromCursor_ = nullptr;
    wxTextCtrl* pattern_ = nullptr;
    kvwTextEntry* minimum_ = nullptr;
    kvwTextEntry* maximum_ = nullptr;
    wxRadioButton* and_ = nullptr;
    wxRadioBox* order_ = nullptr;
    wxCheckBox* parity_ = nullptr;
    wxCheckBox* framing_ = nullptr;
    wxCheckBox* break_ = nullptr;
    wxCheckBox* gaps_ = nullptr;
};

} // namespace qvx::app::dataview
