/*
 * Implements one text page of the editor on wxStyledTextCtrl. The constructor sets up margins,
 * folding, keys and handlers and gives the page a first theme; ApplySettings later repeats the
 * font and theme steps for changed settings. Text goes in and out as raw UTF-8 bytes, so the
 * offsets the search functions return are used directly as positions in the control. Find events
 * reach OnFindEvent, which picks the search or replace method. The selection holds the current
 * match between two calls, and SelectMatch sets it.
 */
#include "editor/gui/ctEditCtrl.h"

#include "editor/core/EditorKeys.h"
#include "editor/gui/FindReplaceDialog.h"

#include <wx/dnd.h>
#include <wx/intl.h>

#include <algorithm>

namespace qvx::editor {

namespace {

// Files dropped on the text are refused: a drop neither inserts nor opens.
class FileDropTarget : public wxFileDropTarget {
public:
    bool OnDropFiles(wxCoord, wxCoord, const wxArrayString&) override { return false; }
};

wxColour Colour(unsigned rgb)
{
    // Each cast keeps the low eight bits: 0x2E3436 gives 0x2E, then 0x2E34 cut to 0x34, then 0x36.
    return wxColour(static_cast<unsigned char>(rgb >> 16), static_cast<unsigned char>(rgb >> 8),
                    static_cast<unsigned char>(rgb));
}

} // namespace

ctEditCtrl::ctEditCtrl(wxWindow* parent, wxWindowID id, const EditorSettings& settings)
    : wxStyledTextCtrl(parent, id, wxDefaultPosition, wxDefaultSize, 0, "stcwindow")
{
    // The control wraps and styles in idle time; the view framework sends idle
    // events only to the windows that ask for them.
    SetExtraStyle(GetExtraStyle() | wxWS_EX_PROCESS_IDLE);
    // With this code page a position is a byte offset into what TextBytes returns; the search and
    // replace methods depend on that.
    SetCodePage(wxSTC_CP_UTF8);
    SetMarginType(0, wxSTC_MARGIN_NUMBER);
    SetMarginType(kFoldMargin, wxSTC_MARGIN_SYMBOL);
    StyleSetForeground(wxSTC_STYLE_LINENUMBER, wxColour("DARK GREY"));
    StyleSetBackground(wxSTC_STYLE_LINENUMBER, *wxWHITE);
    ShowLineNumbers(settings.showLineNumbers);
    SetCaretLineVisible(settings.highlightCurrentLine);
    // The setting is doubled, so 2 gives tabs of 4 columns; 0 leaves the control's own width.
    if (settings.tabWidth > 0)
        SetTabWidth(static_cast<int>(settings.tabWidth * 2));
    SetMarginWidth(1, 0);
    SetMarginWidth(kFoldMargin, 16);
    SetMarginMask(kFoldMargin, static_cast<int>(wxSTC_MASK_FOLDERS));
    // Without this the control sends no margin click and OnMarginClick is not called.
    SetMarginSensitive(kFoldMargin, true);
    SetVisiblePolicy(wxSTC_VISIBLE_SLOP | wxSTC_VISIBLE_STRICT, 1);
    SetXCaretPolicy(wxSTC_CARET_SLOP | wxSTC_CARET_STRICT | wxSTC_CARET_EVEN, 1);
    SetYCaretPolicy(wxSTC_CARET_SLOP | wxSTC_CARET_STRICT | wxSTC_CARET_EVEN, 1);
    // The lexer first: a new lexer starts with its own properties.
    SetLexer(wxSTC_LEX_LUA);
    // The lexer sets fold levels only when "fold" is on; without them no line carries the header
    // flag, and ToggleAllFolds and OnMarginClick find nothing to toggle.
    for (const char* property : {"fold.on.open", "fold", "fold.comment", "fold.compact", "fold.lua"})
        SetProperty(property, "1");
    MarkerDefine(wxSTC_MARKNUM_FOLDEREND, wxSTC_MARK_BOXPLUSCONNECTED);
    MarkerDefine(wxSTC_MARKNUM_FOLDEROPENMID, wxSTC_MARK_BOXMINUSCONNECTED);
    MarkerDefine(wxSTC_MARKNUM_FOLDERMIDTAIL, wxSTC_MARK_TCORNER);
    MarkerDefine(wxSTC_MARKNUM_FOLDERTAIL, wxSTC_MARK_LCORNER);
    MarkerDefine(wxSTC_MARKNUM_FOLDERSUB, wxSTC_MARK_VLINE);
    MarkerDefine(wxSTC_MARKNUM_FOLDER, wxSTC_MARK_BOXPLUS);
    MarkerDefine(wxSTC_MARKNUM_FOLDEROPEN, wxSTC_MARK_BOXMINUS);
    SetEdgeMode(wxSTC_EDGE_LINE);
    SetCaretWidth(2);
    EmptyUndoBuffer();
    // The control takes ownership of the target, which replaces the one it had.
    SetDropTarget(new FileDropTarget);
    CmdKeyAssign('C', wxSTC_KEYMOD_CTRL, wxSTC_CMD_COPY);
    CmdKeyAssign('V', wxSTC_KEYMOD_CTRL, wxSTC_CMD_PASTE);
    CmdKeyAssign('X', wxSTC_KEYMOD_CTRL, wxSTC_CMD_CUT);
    SetUseTabs(true);
    // The font goes into the default style before ApplyTheme, which reads it back from there and
    // copies it to the theme's styles.
    StyleSetFont(wxSTC_STYLE_DEFAULT, settings.GetEffectiveFont());
    ApplyTheme(EditorTheme::MakeClassic());

    Bind(wxEVT_STC_MARGINCLICK, &ctEditCtrl::OnMarginClick, this);
    // A key the control has no command for (Ctrl+Alt+C, Ctrl+Alt+letter as the
    // toolkit's AltGr guess) arrives as a control character: it is dropped, never typed.
    Bind(wxEVT_CHAR, [](wxKeyEvent& event) {
        if (!IsControlCharacterKey(static_cast<long>(event.GetUnicodeKey()), event.GetKeyCode()))
            event.Skip();
    });
    Bind(wxEVT_FIND, &ctEditCtrl::OnFindEvent, this);
    Bind(wxEVT_FIND_NEXT, &ctEditCtrl::OnFindEvent, this);
    Bind(wxEVT_FIND_REPLACE, &ctEditCtrl::OnFindEvent, this);
    Bind(wxEVT_FIND_REPLACE_ALL, &ctEditCtrl::OnFindEvent, this);
}

std::string ctEditCtrl::TextBytes() const
{
    const wxCharBuffer raw = const_cast<ctEditCtrl*>(this)->GetTextRaw();
    // The length is passed along, so a NUL inside the text does not cut the copy short.
    return std::string(raw.data(), raw.length());
}

std::string ctEditCtrl::SelectionBytes() const
{
    // Not GetSelectedTextRaw, whose buffer counts the terminating NUL.
    auto* self = const_cast<ctEditCtrl*>(this);
    const int start = self->GetSelectionStart();
    const int end = self->GetSelectionEnd();
    if (end <= start)
        return {};
    const wxCharBuffer raw = self->GetTextRangeRaw(start, end);
    return std::string(raw.data(), std::min(raw.length(), static_cast<std::size_t>(end - start)));
}

// The undo buffer is emptied after the text is in, so undo cannot go back to the empty page; the
// save point then makes the loaded text count as unmodified.
void ctEditCtrl::LoadBytes(const std::string& utf8)
{
    ClearAll();
    AddTextRaw(utf8.data(), static_cast<int>(utf8.size()));
    EmptyUndoBuffer();
    SetSavePoint();
    GotoPos(0);
}

void ctEditCtrl::ReplaceAllBytes(const std::string& utf8)
{
    // Equal text is left alone: no undo step, no modified mark, and the caret stays where it is.
    if (TextBytes() == utf8)
        return;
    SetTargetStart(0);
    SetTargetEnd(GetLength());
    ReplaceTargetRaw(utf8.data(), static_cast<int>(utf8.size()));
    GotoPos(0);
}

void ctEditCtrl::ApplyTheme(const EditorTheme& theme)
{
    StyleSetBackground(wxSTC_STYLE_DEFAULT, Colour(theme.background));
    const wxFont font = StyleGetFont(wxSTC_STYLE_DEFAULT); // the theme's font: every style gets it
    for (const auto& [style, colours] : theme.styles) {
        StyleSetForeground(style, Colour(colours.fore));
        StyleSetBackground(style, Colour(colours.back));
        StyleSetFont(style, font);
    }
    // The fold marker numbers run without a gap from 25 (FOLDEREND) to 31 (FOLDEROPEN), so the
    // loop reaches the seven that the constructor defines.
    for (int marker = wxSTC_MARKNUM_FOLDEREND; marker <= wxSTC_MARKNUM_FOLDEROPEN; ++marker) {
        MarkerSetForeground(marker, Colour(theme.markerFore));
        MarkerSetBackground(marker, Colour(theme.markerBack));
    }
    SetFoldMarginColour(true, Colour(theme.markerFore));
    SetFoldMarginHiColour(true, Colour(theme.markerFore));
    if (GetLexer() != theme.lexer) // setting it again would drop the folding properties
        SetLexer(theme.lexer);
    SetCaretForeground(Colour(theme.caret));
    SetCaretLineBackground(Colour(theme.caretLine));
    SetKeyWords(0, wxString::FromUTF8(theme.keywords));
    // Text styled earlier keeps its old styles until it is lexed again; 0 to -1 covers the whole
    // document.
    Colourise(0, -1);
}

void ctEditCtrl::ApplySettings(const EditorSettings& settings)
{
    ShowLineNumbers(settings.showLineNumbers);
    SetCaretLineVisible(settings.highlightCurrentLine);
    if (settings.tabWidth > 0) // the control ignores widths below 1
        SetTabWidth(static_cast<int>(settings.tabWidth * 2));
    StyleSetFont(wxSTC_STYLE_DEFAULT, settings.GetEffectiveFont());
    ApplyTheme(EditorTheme::ForNumber(settings.theme));
}

void ctEditCtrl::ShowLineNumbers(bool show)
{
    // The width is measured in the line number style and holds four digits and a little space;
    // width 0 hides the margin.
    SetMarginWidth(0, show ? TextWidth(wxSTC_STYLE_LINENUMBER, "_9999") : 0);
}

// Flips each fold header by itself, so a mix of open and closed folds is inverted, not made
// uniform, and a second call restores it.
void ctEditCtrl::ToggleAllFolds()
{
    // Line numbers start at 0, so the line count is one past the last line; the control then goes
    // to the end of the text.
    GotoLine(GetLineCount());
    // Lexing normally stops near the visible part; the loop below needs fold levels for the whole
    // text.
    Colourise(0, -1);
    Update();
    const int lines = GetLineCount();
    for (int line = 0; line < lines; ++line)
        if ((GetFoldLevel(line) & kFoldHeaderFlag) != 0)
            ToggleFold(line);
}

void ctEditCtrl::SetScriptKeywords(const std::string& words)
{
    // Set 0 belongs to ApplyTheme, set 1 to the script's own words.
    SetKeyWords(1, wxString::FromUTF8(words));
    Colourise(0, -1);
}

void ctEditCtrl::OnMarginClick(wxStyledTextEvent& event)
{
    if (event.GetMargin() != kFoldMargin)
        return;
    const int line = LineFromPosition(event.GetPosition());
    if ((GetFoldLevel(line) & kFoldHeaderFlag) != 0)
        ToggleFold(line);
}

void ctEditCtrl::ShowFindDialog(bool replace)
{
    // The dialog lives for this call only but works on find_, so the search text and options are
    // there again next time.
    FindReplaceDialog dialog(this, &find_, replace ? _("Find and Replace") : _("Find"),
                             wxCAPTION | (replace ? FindReplaceDialog::kReplaceMode : 0));
    dialog.ShowModal();
}

void ctEditCtrl::SelectMatch(const TextMatch& match)
{
    // The caret goes to the start of the match and the anchor to its end: for 8 to 13 the
    // selection reads 8 to 13 with the caret at 8.
    GotoPos(static_cast<int>(match.start));
    SetAnchor(static_cast<int>(match.end));
    SearchAnchor();
}

void ctEditCtrl::Find(const std::string& what, unsigned flags)
{
    // The search starts at the top of the text, wherever the caret is; without a match the
    // selection stays.
    if (const auto match = FindFirst(TextBytes(), what, flags))
        SelectMatch(*match);
}

void ctEditCtrl::FindNextMatch(const std::string& what, unsigned flags)
{
    // The current match is the selection, which the user may have moved.
    const TextMatch selection{static_cast<std::size_t>(GetSelectionStart()),
                              static_cast<std::size_t>(GetSelectionEnd())};
    if (const auto match = FindNext(TextBytes(), what, flags, selection))
        SelectMatch(*match);
}

void ctEditCtrl::ReplaceMatch(const std::string& what, const std::string& with, unsigned flags)
{
    const TextMatch selection{static_cast<std::size_t>(GetSelectionStart()),
                              static_cast<std::size_t>(GetSelectionEnd())};
    // The plan is made on the text before the change, but its next match counts in the text after
    // it: with "alpha" at 14 replaced by "QQ", the following "alpha" moves from 20 to 17.
    const ReplaceStep step = PlanReplace(TextBytes(), what, with, flags, selection);
    if (step.replace) {
        SetTargetStart(static_cast<int>(selection.start));
        SetTargetEnd(static_cast<int>(selection.end));
        ReplaceTargetRaw(with.data(), static_cast<int>(with.size()));
    }
    if (step.next)
        SelectMatch(*step.next);
}

std::size_t ctEditCtrl::ReplaceEverywhere(const std::string& what, const std::string& with, unsigned flags)
{
    std::size_t count = 0;
    const std::string text = TextBytes();
    const std::string replaced = ReplaceAll(text, what, with, flags, &count);
    // Returning before the undo action keeps a search without a match from changing the text or
    // its undo history.
    if (count == 0)
        return 0;
    // One step, one undo: the whole text at once.
    BeginUndoAction();
    SetTargetStart(0);
    SetTargetEnd(static_cast<int>(text.size()));
    ReplaceTargetRaw(replaced.data(), static_cast<int>(replaced.size()));
    EndUndoAction();
    return count;
}

void ctEditCtrl::OnFindEvent(wxFindDialogEvent& event)
{
    const std::string what = event.GetFindString().utf8_string();
    const unsigned flags = static_cast<unsigned>(event.GetFlags());
    // Event types get their values at run time and cannot be case labels, hence the chain; its
    // last branch is "replace all", the one bound type left.
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_FIND)
        Find(what, flags);
    else if (type == wxEVT_FIND_NEXT)
        FindNextMatch(what, flags);
    else if (type == wxEVT_FIND_REPLACE)
        ReplaceMatch(what, event.GetReplaceString().utf8_string(), flags);
    else
        ReplaceEverywhere(what, event.GetReplaceString().utf8_string(), flags);
}

} // namespace qvx::editor
