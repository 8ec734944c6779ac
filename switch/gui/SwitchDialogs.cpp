/*
 * Holds the editor's modal dialogs and the object through which callers reach them. SwitchDialogs
 * wraps each dialog in one call that shows it, waits and translates the result into a path, an
 * answer or an updated struct. Dialogs returns the current object, and SetDialogs swaps it for
 * another implementation of the same virtual methods. The text dialog exchanges plain choice
 * indexes and a single string, so its callers never touch the controls.
 */
#include "switch/gui/SwitchDialogs.h"

#include "libqvxcommon/gui/WarningPicture.h"
#include "libqvxcommon/gui/OwnButtonLabel.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/filedlg.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace qvx::app::sw {

namespace {

// The text control and the labels of the text dialog all carry this id, so it does not identify
// one window.
constexpr int kTextId = 10000;
constexpr int kForegroundId = 10001;
constexpr int kBackgroundId = 10002;
constexpr int kSizeId = 10003;

// The entries arrive as marked literals and are translated here. The parent window owns the new
// control. Nothing is selected yet; the dialog's constructor does that after the layout.
wxChoice* MakeChoice(wxWindow* parent, int id, std::initializer_list<const char*> entries)
{
    wxArrayString texts;
    for (const char* entry : entries)
        texts.Add(wxGetTranslation(entry));
    return new wxChoice(parent, id, wxDefaultPosition, wxSize(100, -1), texts, 0, wxDefaultValidator, "choice");
}

// With nothing selected the result is 0, so a caller gets a usable index in either case.
int Selection(const wxChoice* choice)
{
    const int selection = choice->GetSelection();
    return selection == wxNOT_FOUND ? 0 : selection;
}

// An index outside the list keeps the earlier selection. The size list has four entries, so 3
// selects "Huge" and 4 changes nothing.
void Select(wxChoice* choice, int index)
{
    if (index >= 0 && index < static_cast<int>(choice->GetCount()))
        choice->SetSelection(index);
}

// Returns the owning pointer by reference so that SetDialogs can replace its contents. The static
// is created on first use, which makes it independent of the start-up order of other globals.
std::unique_ptr<SwitchDialogs>& Current()
{
    static std::unique_ptr<SwitchDialogs> dialogs = std::make_unique<SwitchDialogs>();
    return dialogs;
}

} // namespace

TextDecalDialog::TextDecalDialog(wxWindow* parent, wxWindowID id, const wxString& title)
    : wxDialog(parent, id, title, wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE, "dialog")
{
    auto* top = new wxBoxSizer(wxVERTICAL);

    auto* linesBox = new wxStaticBoxSizer(wxVERTICAL, this, _("Text line(s)"));
    lines_ = new wxTextCtrl(linesBox->GetStaticBox(), kTextId, "", wxDefaultPosition, wxSize(80, 80),
                            wxTE_MULTILINE | wxHSCROLL | wxVSCROLL, wxDefaultValidator, "text");
    linesBox->Add(lines_, 1, wxEXPAND);
    top->Add(linesBox, 1, wxEXPAND | wxALL, 5);

    auto* coloursBox = new wxStaticBoxSizer(wxVERTICAL, this, _("Text colors"));
    auto* colours = new wxFlexGridSizer(2);
    // Controls laid out in a static box sizer are made children of the box, not of the dialog.
    wxWindow* colourParent = coloursBox->GetStaticBox();
    // The position of an entry is the number that the getters return and EditTextDecal stores, so
    // reordering a list changes what existing numbers mean.
    foreground_ =
        MakeChoice(colourParent, kForegroundId,
                   {wxTRANSLATE("Black"), wxTRANSLATE("Grey"), wxTRANSLATE("Mid grey"), wxTRANSLATE("Orange"),
                    wxTRANSLATE("Mid red"), wxTRANSLATE("Mid green"), wxTRANSLATE("Mid blue"), wxTRANSLATE("White")});
    background_ = MakeChoice(colourParent, kBackgroundId,
                             {wxTRANSLATE("None"), wxTRANSLATE("Light red"), wxTRANSLATE("Light orange"),
                              wxTRANSLATE("Light yellow"), wxTRANSLATE("Light green"), wxTRANSLATE("Light cyan"),
                              wxTRANSLATE("Light blue"), wxTRANSLATE("Light magenta"), wxTRANSLATE("Black")});
    colours->Add(new wxStaticText(colourParent, kTextId, _("Foreground")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    colours->Add(foreground_, 0, wxALL, 5);
    colours->Add(new wxStaticText(colourParent, kTextId, _("Background")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    colours->Add(background_, 0, wxALL, 5);
    coloursBox->Add(colours);
    top->Add(coloursBox, 0, wxEXPAND | wxALL, 5);

    auto* fontBox = new wxStaticBoxSizer(wxVERTICAL, this, _("Text font"));
    auto* font = new wxFlexGridSizer(2);
    size_ = MakeChoice(fontBox->GetStaticBox(), kSizeId,
                       {wxTRANSLATE("Small"), wxTRANSLATE("Medium"), wxTRANSLATE("Large"), wxTRANSLATE("Huge")});
    font->Add(new wxStaticText(fontBox->GetStaticBox(), kTextId, _("Text size")), 0, wxALIGN_CENTER_VERTICAL | wxALL,
              5);
    font->Add(size_, 0, wxALL, 5);
    fontBox->Add(font);
    top->Add(fontBox, 0, wxEXPAND | wxALL, 5);

    // wxDialog itself handles these two standard ids and ends the modal loop, so no handler is
    // bound.
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, wxID_CANCEL, _("Cancel")), 0, wxALL, 5);
    buttons->Add(new wxButton(this, wxID_OK, _("OK")), 0, wxALL, 5);
    top->Add(buttons, 0, wxALIGN_CENTER | wxALL, 5);

    SetSizerAndFit(top);
    foreground_->SetSelection(0);
    background_->SetSelection(0);
    size_->SetSelection(0);
}

// The lines "A" and "B" come back as the single string A\B.
wxString TextDecalDialog::GetLinesText() const
{
    wxString text = lines_->GetValue();
    text.Replace("\n", "\\");
    return text;
}

void TextDecalDialog::SetLinesText(const wxString& text)
{
    // Replace works in place, hence the copy of the constant argument.
    wxString lines = text;
    lines.Replace("\\", "\n");
    lines_->SetValue(lines);
}

int TextDecalDialog::GetForegroundChoice() const
{
    return Selection(foreground_);
}
void TextDecalDialog::SetForegroundChoice(int index)
{
    Select(foreground_, index);
}
int TextDecalDialog::GetBackgroundChoice() const
{
    return Selection(background_);
}
void TextDecalDialog::SetBackgroundChoice(int index)
{
    Select(background_, index);
}
int TextDecalDialog::GetSizeChoice() const
{
    return Selection(size_);
}
void TextDecalDialog::SetSizeChoice(int index)
{
    Select(size_, index);
}

DialogVeto::DialogVeto(wxWindow* parent, wxWindowID id, const wxString& title)
    : wxDialog(parent, id, title, wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE, "dialog")
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* content = new wxBoxSizer(wxVERTICAL);
    auto* grid = new wxFlexGridSizer(2);
    grid->Add(new wxStaticBitmap(this, wxID_ANY, qvx::common::WarningPicture()), 0, wxALIGN_CENTER | wxALL, 5);
    auto* headline =
        new wxStaticText(this, wxID_ANY, _("You have a circuit with unsaved changes!\nSave changes before continue?"));
    headline->SetFont(wxFont(wxFontInfo(12).Family(wxFONTFAMILY_SWISS).Bold()));
    grid->Add(headline, 0, wxALIGN_CENTER | wxALL, 5);
    // The grid has two columns. This spacer fills the cell under the picture, so the next sentence
    // lands below the headline.
    grid->Add(20, 20, 0, wxALIGN_CENTER | wxALL, 5);
    grid->Add(new wxStaticText(this, wxID_ANY, _("If you don't save, all your changes will be permanently lost.")), 0,
              wxALIGN_CENTER | wxALL, 5);
    content->Add(grid, 0, wxEXPAND);
    top->Add(content, 0, wxEXPAND | wxALL, 10);
    top->Add(CreateStdDialogButtonSizer(wxYES | wxNO | wxCANCEL), 0, wxEXPAND | wxALL, 10);
    // Runs once the buttons exist and before the fit, so the fit measures the dialog in its final
    // state.
    ShowOwnLabels(this);
    SetSizerAndFit(top);
    // Escape and the close box are turned into a press of this button, which reaches OnButton like
    // a click.
    SetEscapeId(wxID_CANCEL);
    Bind(wxEVT_BUTTON, &DialogVeto::OnButton, this);
}

// Makes the button's id the result of ShowModal, which AskUnsavedChanges then reads. The base
// class has no handling for No, so that button would not close the dialog without this.
void DialogVeto::OnButton(wxCommandEvent& event)
{
    EndModal(event.GetId());
}

wxString SwitchDialogs::ChooseFileToOpen(wxWindow* parent, const wxString& folder, const wxString& filter)
{
    wxFileDialog dialog(parent, _("Open a circuit"), folder, "", filter, wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    return dialog.ShowModal() == wxID_OK ? dialog.GetPath() : wxString();
}

wxString SwitchDialogs::ChooseFileToSave(wxWindow* parent, const wxString& folder, const wxString& defaultName,
                                         const wxString& filter)
{
    // The dialog asks about overwriting before it returns, so the path of an existing file is
    // already confirmed.
    wxFileDialog dialog(parent, _("Save as"), folder, defaultName, filter, wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    return dialog.ShowModal() == wxID_OK ? dialog.GetPath() : wxString();
}

// Whatever is neither Yes nor No counts as Cancel.
CircuitSession::Answer SwitchDialogs::AskUnsavedChanges(wxWindow* parent)
{
    DialogVeto dialog(parent, wxID_ANY, "");
    switch (dialog.ShowModal()) {
        case wxID_YES: return CircuitSession::Answer::Save;
        case wxID_NO: return CircuitSession::Answer::Discard;
        default: return CircuitSession::Answer::Cancel;
    }
}

// The struct is written only after OK, so cancelling leaves it untouched. An index the lists don't
// have is not kept: a foreground of 9 is ignored by the setter, the control stays at entry 0, and
// OK stores 0.
bool SwitchDialogs::EditTextDecal(wxWindow* parent, const wxString& title, TextDecalChoice& text)
{
    TextDecalDialog dialog(parent, wxID_ANY, title);
    dialog.SetLinesText(text.lines);
    dialog.SetSizeChoice(text.sizeIndex);
    dialog.SetForegroundChoice(text.foreground);
    dialog.SetBackgroundChoice(text.background);
    if (dialog.ShowModal() != wxID_OK)
        return false;
    text.lines = dialog.GetLinesText();
    text.sizeIndex = dialog.GetSizeChoice();
    text.foreground = dialog.GetForegroundChoice();
    text.background = dialog.GetBackgroundChoice();
    return true;
}

// The reference is valid only until the next SetDialogs, so fetch it anew instead of keeping it.
SwitchDialogs& Dialogs()
{
    return *Current();
}

// The assignment destroys the previous object, and with it the target of references handed out
// earlier.
void SetDialogs(std::unique_ptr<SwitchDialogs> dialogs)
{
    Current() = dialogs ? std::move(dialogs) : std::make_unique<SwitchDialogs>();
}

} // namespace qvx::app::sw
