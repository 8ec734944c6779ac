#pragma once

#include "editor/core/EditorTheme.h"
#include "editor/core/TextSearch.h"
#include "editor/gui/EditorSettings.h"

#include <wx/fdrepdlg.h>
#include <wx/stc/stc.h>

#include <string>

namespace qvx::editor {

// One document page: a Lua editor with colouring, folding, the page's file
// path and its own find record. The text is UTF-8; the control's raw bytes are
// what the runner gets and what a save writes.
class ctEditCtrl : public wxStyledTextCtrl {
public:
    static constexpr int kFoldMargin = 2;
    static constexpr int kFoldHeaderFlag = 0x2000;

    ctEditCtrl(wxWindow* parent, wxWindowID id, const EditorSettings& settings);

    bool IsModified() const { return wxStyledTextCtrl::IsModified(); }
    const std::string& GetPath() const { return path_; }
    void SetPath(const std::string& path) { path_ = path; }

    // The whole text, or the selection, as the control's bytes.
    std::string TextBytes() const;
    std::string SelectionBytes() const;
    // Replaces the text; no undo history, no unsaved changes.
    void LoadBytes(const std::string& utf8);
    // The whole text replaced as one step the user can undo.
    void ReplaceAllBytes(const std::string& utf8);

    void ApplyTheme(const EditorTheme& theme);
    // Settings in the order the window applies them to every page.
    void ApplySettings(const EditorSettings& settings);
    void ShowLineNumbers(bool show);
    void ToggleAllFolds();
    // The script's own keyword list as the second keyword set.
    void SetScriptKeywords(const std::string& words);

    // The find dialog, modal, on the page's find record.
    void ShowFindDialog(bool replace);
    FindReplaceState& FindState() { return find_; }

    // What the dialog's buttons do (also called by the find events).
    void Find(const std::string& what, unsigned flags);
    void FindNextMatch(const std::string& what, unsigned flags);
    // Replaces the selection when it is a match and selects the next match.
    void ReplaceMatch(const std::string& what, const std::string& with, unsigned flags);
    std::size_t ReplaceEverywhere(const std::string& what, const std::string& with, unsigned flags);

private:
    void SelectMatch(const TextMatch& match);
    void OnMarginClick(wxStyledTextEvent& event);
    void OnFindEvent(wxFindDialogEvent& event);

    FindReplaceState find_;
    std::string path_;
};

} // namespace qvx::editor
