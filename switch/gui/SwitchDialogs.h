#pragma once

#include "switch/core/CircuitSession.h"

#include <wx/dialog.h>
#include <wx/string.h>

#include <memory>

class wxChoice;
class wxTextCtrl;

namespace qvx::app::sw {

// The text part's contents: lines (separated by "\"), colours and size.
struct TextDecalChoice {
    wxString lines;
    int sizeIndex = 0;
    int foreground = 0;
    int background = 0;
};

// The text part's dialog: its lines, colours and size ("Add Text", "Modify Text").
class TextDecalDialog : public wxDialog {
public:
    TextDecalDialog(wxWindow* parent, wxWindowID id, const wxString& title);

    // The lines with every line feed as "\", and back.
    wxString GetLinesText() const;
    void SetLinesText(const wxString& text);
    int GetForegroundChoice() const;
    void SetForegroundChoice(int index);
    int GetBackgroundChoice() const;
    void SetBackgroundChoice(int index);
    int GetSizeChoice() const;
    void SetSizeChoice(int index);

private:
    wxTextCtrl* lines_;
    wxChoice* foreground_;
    wxChoice* background_;
    wxChoice* size_;
};

// The question before a command replaces a circuit with unsaved changes:
// Yes (save first), No (go on), Cancel (also Escape and the close box).
class DialogVeto : public wxDialog {
public:
    DialogVeto(wxWindow* parent, wxWindowID id, const wxString& title);

private:
    void OnButton(wxCommandEvent& event);
};

// The editor's dialogs as the frame reaches them; tests put their own answers in.
class SwitchDialogs {
public:
    virtual ~SwitchDialogs() = default;
    // The path the user picked, or empty when cancelled.
    virtual wxString ChooseFileToOpen(wxWindow* parent, const wxString& folder, const wxString& filter);
    virtual wxString ChooseFileToSave(wxWindow* parent, const wxString& folder, const wxString& defaultName,
                                      const wxString& filter);
    virtual CircuitSession::Answer AskUnsavedChanges(wxWindow* parent);
    // Shows the text dialog filled from `text`; true (and `text` updated) on OK.
    virtual bool EditTextDecal(wxWindow* parent, const wxString& title, TextDecalChoice& text);
};

SwitchDialogs& Dialogs();
// Replaces the dialogs (null: the real ones again).
void SetDialogs(std::unique_ptr<SwitchDialogs> dialogs);

} // namespace qvx::app::sw
