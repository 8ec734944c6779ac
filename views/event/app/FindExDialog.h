#pragma once

#include "views/event/core/FindHistory.h"

#include <wx/dialog.h>
#include <wx/event.h>

class wxButton;
class wxCheckBox;
class wxGauge;
class wxStaticText;
class wxTextCtrl;

namespace qvx::app::eventview {

// The commands of the "Level Finder" to its frame, with the ids below.
wxDECLARE_EVENT(wxEVT_FINDEX_COMMAND, wxCommandEvent);

// The event view's modeless "Level Finder": the rule text, the searched
// share, Start (from the beginning or the cursor), Prev and Next through the
// matches found since the last Start (Next at the last one asks for a further
// search), Abort and Close. It searches nothing itself: it tells its frame
// what the user asked for, synchronously, and the frame tells it the state.
class FindExDialog : public wxDialog {
public:
    enum Ids {
        kSearchNext = 11000, // Next at the last match: search on
        kRuleText = 11001,
        kSearchedLabel = 11002,
        kGauge = 11003,
        kLine = 11004,
        kFromCursor = 11005,
        kStart = 11006,
        kPrev = 11007,
        kNext = 11008,
        kAbort = 11009,
        kClose = 11010,
        kMessage = 11011,
        kHelp = 5009,
    };
    // The rule text's background while the rule does not parse.
    static const wxColour kErrorColour;

    explicit FindExDialog(wxWindow* parent);

    wxString GetRuleText() const;
    void SetRuleText(const wxString& text);
    bool IsFromCursor() const;
    void SetSearching(bool searching);
    bool IsSearching() const { return searching_; }
    // 0..100; anything else is ignored.
    void SetProgress(int percent);
    void MarkError();
    void ClearErrorMark();
    // The lines under the progress: what is wrong with the rule, or that
    // nothing was found.
    void SetMessage(const wxString& text);
    wxString GetMessage() const;
    void AddMatch(const LogEvent& match);
    // The matches belong to a record that is gone (a record reset).
    void ClearMatches();
    bool GetCurrentMatch(LogEvent& out) const { return history_.Current(out); }
    bool GetLastMatch(LogEvent& out) const { return history_.Last(out); }
    const FindHistory& History() const { return history_; }

private:
    void CreateControls();
    void UpdateControls();
    void PaintRule(const wxColour& background);
    void Send(int id);
    void OnStart(wxCommandEvent& event);
    void OnPrev(wxCommandEvent& event);
    void OnNext(wxCommandEvent& event);
    void OnAbort(wxCommandEvent& event);
    void OnClose(wxCommandEvent& event);
    void OnCloseWindow(wxCloseEvent& event);
    void OnHelp(wxCommandEvent& event);
    void OnFromCursor(wxCommandEvent& event);
    void CloseAndNotify();

    bool searching_ = false;
    FindHistory history_;
    wxTextCtrl* rule_ = nullptr;
    wxGauge* gauge_ = nullptr;
    wxStaticText* message_ = nullptr;
    wxCheckBox* fromCursor_ = nullptr;
    wxButton* start_ = nullptr;
    wxButton* prev_ = nullptr;
    wxButton* next_ = nullptr;
    wxButton* abort_ = nullptr;
    wxButton* close_ = nullptr;
};

} // namespace qvx::app::eventview
