/*
 * Holds the two questions put before unsaved documents are closed, one for several documents and
 * one for a single page. Both share a button row and its answers: the modal result is wxID_YES for
 * Save, wxID_NO for closing without saving, and wxID_CANCEL for Cancel. Neither dialog saves
 * anything; the caller acts on the result and, for several documents, on GetSelections.
 */
#include "editor/gui/VetoDialogs.h"

#include "editor/core/ScriptPaths.h"
#include "libqvxcommon/gui/WarningPicture.h"

#include <wx/button.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

namespace qvx::editor {

namespace {

constexpr int kPictureId = 10000;
constexpr int kTextId = 10001;
constexpr int kListId = 10002;
constexpr int kWithoutSavingId = 10003;
constexpr int kSaveId = 10004;
constexpr int kPagePictureId = 10005;
// Unlike kTextId, which several labels share, this id belongs to one control, as Question looks
// the label up by it.
constexpr int kQuestionId = 10006;

wxFont HeadingFont()
{
    return wxFont(12, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD);
}

wxSizer* ButtonRow(wxWindow* parent, const wxString& withoutSaving)
{
    auto* row = new wxFlexGridSizer(4, 0, 0);
    // The empty first cell takes all spare width and so pushes the three buttons to the right
    // edge.
    row->AddGrowableCol(0);
    row->Add(20, 20, 0, wxALL, 5);
    row->Add(new wxButton(parent, kWithoutSavingId, withoutSaving), 0, wxALL, 5);
    row->Add(new wxButton(parent, wxID_CANCEL, _("Cancel")), 0, wxALL, 5);
    auto* save = new wxButton(parent, kSaveId, _("Save"));
    // Enter thus chooses Save, the answer that loses no work.
    save->SetDefault();
    row->Add(save, 0, wxALL, 5);
    return row;
}

// Cancel needs no binding, since wxDialog ends with wxID_CANCEL for that id by itself. EndModal
// requires that the dialog was opened with ShowModal.
void BindAnswers(wxDialog* dialog)
{
    dialog->Bind(
        wxEVT_BUTTON, [dialog](wxCommandEvent&) { dialog->EndModal(wxID_YES); }, kSaveId);
    dialog->Bind(
        wxEVT_BUTTON, [dialog](wxCommandEvent&) { dialog->EndModal(wxID_NO); }, kWithoutSavingId);
}

} // namespace

ctEditVetoDialog::ctEditVetoDialog(wxWindow* parent, wxWindowID id, const wxString& title,
                                   const std::vector<std::string>& paths)
    : wxDialog(parent, id, title, wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE, "dialog"), paths_(paths)
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* grid = new wxFlexGridSizer(2, 0, 0);
    grid->AddGrowableCol(1);
    // Row 2, counted from 0, holds the list: the heading is row 0 and the prompt row 1. A taller
    // dialog therefore gives its extra height to the list. Adding a row above it means changing
    // this number.
    grid->AddGrowableRow(2);
    grid->Add(new wxStaticBitmap(this, kPictureId, qvx::common::WarningPicture()), 0, wxALIGN_CENTER | wxALL, 5);
    auto* heading =
        new wxStaticText(this, kTextId, _("There are documents with unsaved changes!\nSave changes before closing?"));
    heading->SetFont(HeadingFont());
    grid->Add(heading, 0, wxALIGN_CENTER | wxALL, 5);
    // Blank cells like this one fill the picture's column, so that the texts and the list stay in
    // the second.
    grid->Add(20, 20, 0, wxALL, 5);
    grid->Add(new wxStaticText(this, kTextId, _("Select the documents you want to save:")), 0,
              wxALIGN_CENTER_VERTICAL | wxALL, 5);
    grid->Add(20, 20, 0, wxALL, 5);
    list_ = new wxCheckListBox(this, kListId, wxDefaultPosition, wxSize(80, 100), 0, nullptr, 0, wxDefaultValidator,
                               "listBox");
    grid->Add(list_, 1, wxEXPAND | wxALL, 5);
    grid->Add(20, 20, 0, wxALL, 5);
    grid->Add(new wxStaticText(this, kTextId, _("If you don't save, all your changes will be permanently lost.")), 0,
              wxALIGN_CENTER | wxALL, 5);
    top->Add(grid, 1, wxEXPAND | wxALL, 5);
    top->Add(ButtonRow(this, _("Close without Saving")), 0, wxEXPAND | wxALL, 5);
    // Items are appended in the order of paths_ to an unsorted list, so item i stands for
    // paths_[i]. GetSelections relies on this. Only the file name is shown, so two documents of
    // the same name in different folders look alike but keep their own paths.
    for (const std::string& path : paths_) {
        const int item = list_->Append(wxString::FromUTF8(FileNameOf(path)));
        list_->Check(static_cast<unsigned>(item), true);
    }
    SetSizerAndFit(top);
    BindAnswers(this);
}

// Returns full paths in their original order: of a, b and c with b unticked, a and c remain. The
// result is empty when nothing is ticked, even if the answer was Save.
std::vector<std::string> ctEditVetoDialog::GetSelections() const
{
    std::vector<std::string> ticked;
    for (std::size_t i = 0; i < paths_.size(); ++i)
        if (list_->IsChecked(static_cast<unsigned>(i)))
            ticked.push_back(paths_[i]);
    return ticked;
}

ctEditVetoPageCloseDialog::ctEditVetoPageCloseDialog(wxWindow* parent, wxWindowID id, const wxString& title,
                                                     const wxString& document)
    : wxDialog(parent, id, title, wxDefaultPosition, wxSize(600, -1), wxDEFAULT_DIALOG_STYLE, "dialog")
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* grid = new wxFlexGridSizer(2, 0, 0);
    grid->AddGrowableCol(1);
    grid->Add(new wxStaticBitmap(this, kPagePictureId, qvx::common::WarningPicture()), 0, wxALIGN_CENTER | wxALL, 5);
    auto* texts = new wxBoxSizer(wxVERTICAL);
    auto* question = new wxStaticText(this, kQuestionId, _("Save changes to document \"[DOC]\" before closing?"));
    question->SetFont(HeadingFont());
    texts->Add(question, 0, wxALIGN_CENTER | wxALL, 5);
    texts->Add(new wxStaticText(this, kTextId, _("If you don't save, your changes will be permanently lost.")), 0,
               wxEXPAND | wxALL, 5);
    grid->Add(texts, 1, wxEXPAND | wxALL, 5);
    top->Add(grid, 0, wxALIGN_CENTER | wxALL, 5);
    top->Add(ButtonRow(this, _("Close without saving")), 0, wxEXPAND | wxALL, 5);
    SetSizerAndFit(top);

    // One replacement pass: a name that holds the marker is not filled in again.
    wxString label = question->GetLabelText();
    label.Replace("[DOC]", document, true);
    // SetLabelText escapes ampersands, so a document called "R&D" shows its name in full instead
    // of turning the "&" into a keyboard mnemonic.
    question->SetLabelText(label);
    // Wrapping comes after the name is filled in, because only then is the length known. It can
    // change the label's height, so the dialog is fitted a second time.
    question->Wrap(500);
    GetSizer()->Fit(this);
    BindAnswers(this);
}

// Gives the text as displayed, with the document's name filled in and with any line breaks that
// the wrapping put there. The cast holds because kQuestionId is given only to a wxStaticText.
wxString ctEditVetoPageCloseDialog::Question() const
{
    return static_cast<wxStaticText*>(FindWindow(kQuestionId))->GetLabelText();
}

} // namespace qvx::editor
