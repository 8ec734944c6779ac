/*
 * Lets the user choose fields, exclusions, format and file for an export, and keeps the choices in
 * one Remembered record for the whole process. Validators and handlers write the flags, the format
 * and the path into that record, and the getters read them from there. The ticked fields take two
 * other ways: OnOK copies them to selected_ for the caller, and the destructor stores their names
 * for the next dialog. ShowTelegramExportDialog runs the dialog and fills the caller's choice only
 * after OK.
 */
#include "views/protocol/gui/TelegramExportDialog.h"

#include "views/protocol/gui/ProtocolDialogs.h"

#include "libqvxcommon/core/TextEncoding.h"
#include "libqvxcommon/files/FileChoice.h"
#include "libqvxcommon/files/FilePaths.h"
#include "libqvxcommon/gui/FileNamePrompt.h"
#include "viewer/frame/gui/QvxFrame.h"

#include <wx/accel.h>
#include <wx/artprov.h>
#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/valgen.h>

#include <algorithm>

namespace qvx::protocol {

namespace {

// Maps a number outside 0 to 3 to 0, which is CSV: 3 stays 3, while 7 and -1 become 0.
int ValidFormat(int format)
{
    return format >= 0 && format <= 3 ? format : 0;
}

// Replaces only the part after the last dot, or adds an extension if there is none: for format 3,
// "log.2.csv" becomes "log.2.tex".
wxString WithExtension(const wxString& path, int format)
{
    wxFileName name(path);
    name.SetExt(ExportDialog::GetFormatExtension(format));
    return name.GetFullPath();
}

} // namespace

ExportDialog::Remembered& ExportDialog::State()
{
    // The dialog's validators keep pointers into this object, so it has to stay in place for as
    // long as a dialog exists.
    static Remembered state;
    return state;
}

wxString ExportDialog::TitleFor(const SelectedRows& rows)
{
    // Both ends belong to the selection, so equal ends mean a single telegram.
    if (rows.first == rows.last)
        return wxString::Format(_("Export telegram %zu"), rows.first + 1);
    return wxString::Format(_("Export telegrams %zu...%zu"), rows.first + 1, rows.last + 1);
}

wxString ExportDialog::GetFormatExtension(int format)
{
    switch (format) {
        case 1: return "html";
        case 2: return "txt";
        case 3: return "tex";
        default: return "csv";
    }
}

// The pattern for a format has to match GetFormatExtension, or the chooser would list other files
// than the export writes.
wxString ExportDialog::GetFormatWildcard(int format)
{
    switch (format) {
        case 3: return _("Latex files (*.tex)|*.tex");
        case 2: return _("Text files (*.txt)|*.txt");
        case 1: return _("HTML files (*.html)|*.html");
        default: return _("CSV files (*.csv)|*.csv");
    }
}

ExportDialog::ExportDialog(wxWindow* parent, wxWindowID id, const wxString& title, const std::string& templateText,
                           int prefixBits)
    : wxDialog(parent, id, title, wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE, "dialog"),
      fields_(BuildExportFieldList(templateText, prefixBits))
{
    Remembered& state = State();
    // Corrected before the path and the radio box use it, because the radio box has just the
    // entries 0 to 3.
    state.format = ValidFormat(state.format);
    // The desktop path is made up only while no path is remembered; with format 0 the file is
    // "telegrams.csv".
    if (state.exportFile.empty())
        state.exportFile =
            wxFileName(qvx::common::GetDesktopFolder(), "telegrams." + GetFormatExtension(state.format)).GetFullPath();

    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(new wxStaticText(this, wxID_ANY, _("Select all telegram fields you want to export")), 0,
                wxEXPAND | wxALL, 8);
    list_ = new wxCheckListBox(this, wxID_ANY, wxDefaultPosition, wxSize(-1, 160), 0, nullptr, 0, wxDefaultValidator,
                               "listBox");
    // The list shows converted text while fields_ keeps the original bytes. The shared index is
    // their only link, so the list must not be sorted or filtered.
    for (const std::string& field : fields_)
        list_->Append(qvx::common::Utf8OrLatin1ToWx(field));
    // Ticks are matched by name, not position: a field that moved in the template keeps its tick,
    // and remembered names missing from this list are ignored.
    for (std::size_t i = 0; i < fields_.size(); ++i)
        if (state.tickedFields.count(fields_[i]))
            list_->Check(static_cast<unsigned>(i));
    column->Add(list_, 0, wxEXPAND | wxALL, 0);

    auto* selection = new wxBoxSizer(wxHORIZONTAL);
    auto* selectAll = new wxButton(this, wxID_ANY, _("Select all"));
    auto* unselectAll = new wxButton(this, wxID_ANY, _("Unselect all"));
    selectAll_ = selectAll;
    unselectAll_ = unselectAll;
    selection->Add(selectAll, 1, wxEXPAND | wxALL, 0);
    selection->Add(unselectAll, 1, wxEXPAND | wxALL, 0);
    column->Add(selection, 0, wxALL, 4);

    auto* exclude = new wxStaticBoxSizer(wxHORIZONTAL, this, _("Exclude telegrams which are"));
    // The validator holds the address of the remembered flag. It sets the box when the dialog is
    // initialised and writes back in TransferDataFromWindow, which Cancel does not call, so a
    // cancelled change to the flag is dropped.
    empty_ = new wxCheckBox(exclude->GetStaticBox(), wxID_ANY, _("Empty"), wxDefaultPosition, wxDefaultSize, 0,
                            wxGenericValidator(&state.excludeEmpty), "check");
    incomplete_ = new wxCheckBox(exclude->GetStaticBox(), wxID_ANY, _("Incomplete"), wxDefaultPosition, wxDefaultSize,
                                 0, wxGenericValidator(&state.excludeIncomplete), "check");
    exclude->Add(empty_, 0, wxALL | wxALIGN_CENTER_VERTICAL, 0);
    exclude->AddSpacer(16);
    exclude->Add(incomplete_, 0, wxALL | wxALIGN_CENTER_VERTICAL, 0);
    column->Add(exclude, 0, wxEXPAND | wxALL, 4);

    // The position of an entry is the format number, so this order must agree with
    // GetFormatExtension and GetFormatWildcard.
    const wxString formats[] = {"CSV", "Html", "Text", "Latex"};
    formats_ = new wxRadioBox(this, wxID_ANY, _("Export as"), wxDefaultPosition, wxDefaultSize, 4, formats, 4,
                              wxRA_SPECIFY_COLS, wxGenericValidator(&state.format), "radioBox");
    column->Add(formats_, 0, wxEXPAND | wxALL, 4);

    auto* file = new wxBoxSizer(wxHORIZONTAL);
    file->Add(new wxStaticText(this, wxID_ANY, _("Save as")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 8);
    // Read-only, so the path changes through the chooser or the format and keeps a matching
    // extension.
    path_ = new wxTextCtrl(this, wxID_ANY, state.exportFile, wxDefaultPosition, wxSize(320, -1), wxTE_READONLY,
                           wxDefaultValidator, "text");
    file->Add(path_, 1, wxALIGN_CENTER_VERTICAL | wxALL, 0);
    fileButton_ = new wxBitmapButton(this, wxID_ANY, wxArtProvider::GetBitmap(wxART_FILE_SAVE, wxART_TOOLBAR));
    fileButton_->SetToolTip(_("Choose an export file"));
    file->Add(fileButton_, 0, wxALL, 0);
    column->Add(file, 0, wxEXPAND | wxALL, 2);

    column->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL | wxHELP), 0, wxEXPAND | wxALL, 2);
    SetSizerAndFit(column);

    // The F1 accelerator arrives as a menu event and the Help button as a button event, so OnHelp
    // is bound to both below.
    wxAcceleratorEntry help(wxACCEL_NORMAL, WXK_F1, wxID_HELP);
    SetAcceleratorTable(wxAcceleratorTable(1, &help));
    path_->SetInsertionPointEnd();

    Bind(wxEVT_BUTTON, &ExportDialog::OnHelp, this, wxID_HELP);
    Bind(wxEVT_MENU, &ExportDialog::OnHelp, this, wxID_HELP);
    Bind(wxEVT_BUTTON, &ExportDialog::OnOK, this, wxID_OK);
    fileButton_->Bind(wxEVT_BUTTON, &ExportDialog::OnChooseFile, this);
    selectAll->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { CheckAllFields(true); });
    unselectAll->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { CheckAllFields(false); });
    formats_->Bind(wxEVT_RADIOBOX, &ExportDialog::OnFormatChanged, this);
}

ExportDialog::~ExportDialog()
{
    // Runs after Cancel as well as OK, so the ticks are remembered either way. The list is still
    // alive here, as the base class deletes the child windows later. The new set replaces the old
    // one, so names that this list did not offer are forgotten.
    const std::vector<std::string> ticked = TickedFields();
    State().tickedFields = std::set<std::string>(ticked.begin(), ticked.end());
}

wxWindow* ExportDialog::FileButton() const
{
    return fileButton_;
}

std::vector<std::string> ExportDialog::TickedFields() const
{
    std::vector<std::string> ticked;
    for (std::size_t i = 0; i < fields_.size(); ++i)
        if (list_->IsChecked(static_cast<unsigned>(i)))
            ticked.push_back(fields_[i]);
    // These are the bytes from fields_, not the converted labels, so they still compare equal to
    // the template's names.
    return ticked;
}

void ExportDialog::CheckAllFields(bool on)
{
    for (unsigned i = 0; i < list_->GetCount(); ++i)
        list_->Check(i, on);
}

void ExportDialog::ShowPath()
{
    // ChangeValue sends no text event, unlike SetValue. The cursor then goes to the end, so that a
    // long path shows its file name.
    path_->ChangeValue(State().exportFile);
    path_->SetInsertionPointEnd();
}

void ExportDialog::OnFormatChanged(wxCommandEvent& event)
{
    Remembered& state = State();
    // Stored at once rather than by the validator at OK, because the path and the chooser's
    // pattern depend on it. Choosing Html turns "telegrams.csv" into "telegrams.html", and both
    // changes remain even if the dialog is cancelled.
    state.format = ValidFormat(event.GetInt());
    state.exportFile = WithExtension(state.exportFile, state.format);
    ShowPath();
}

void ExportDialog::OnChooseFile(wxCommandEvent&)
{
    Remembered& state = State();
    const wxFileName current(state.exportFile);
    qvx::common::FileNameRequest request;
    request.parent = this;
    request.title = _("Choose an export file");
    request.folder = current.GetPath();
    request.name = current.GetFullName();
    request.wildcard = GetFormatWildcard(state.format);
    request.save = true;
    // The chooser asks nothing: the one question about an existing file comes with OK,
    // about the name with the format's extension.
    const wxString chosen = qvx::common::PickFileName(request);
    // An empty name means nothing was chosen; the remembered path stays as it was.
    if (chosen.empty())
        return;
    const qvx::common::FileChoice choice(qvx::common::FileChoice::Mode::Save,
                                         GetFormatExtension(state.format).utf8_string());
    state.exportFile = wxString::FromUTF8(choice.ForcedPath(chosen.utf8_string()));
    ShowPath();
}

void ExportDialog::OnOK(wxCommandEvent&)
{
    // Brings the two exclusion flags into the record before the caller reads them through the
    // getters.
    TransferDataFromWindow();
    selected_ = TickedFields();
    if (selected_.empty()) {
        wxMessageBox(_("You must at least select one field for export"), _("No export fields selected"),
                     wxOK | wxICON_WARNING, this);
        // The event is not skipped, so the default OK handling does not run and the dialog stays
        // open for another try. The same holds when overwriting is declined below.
        return;
    }
    const wxString& path = State().exportFile;
    if (wxFileName::Exists(path) &&
        wxMessageBox(_("Do you really want to overwrite the file?"),
                     wxString::Format(_("%s already exists"), wxFileName(path).GetFullName()),
                     wxYES_NO | wxICON_QUESTION | wxCENTRE, this) != wxYES)
        return;
    SetReturnCode(wxID_OK);
    EndDialog(wxID_OK);
}

void ExportDialog::OnHelp(wxCommandEvent&)
{
    // Dialogs do not pass command events up to their parent by default, so the request is sent to
    // the parent's handler directly; without a parent there is no receiver.
    if (GetParent() == nullptr)
        return;
    wxCommandEvent help(wxEVT_MENU, qvx::app::QvxFrame::kHelpCommand);
    help.SetString("\"Protocol View - Export Telegrams\"");
    help.SetEventObject(this);
    GetParent()->GetEventHandler()->ProcessEvent(help);
}

bool ShowTelegramExportDialog(wxWindow* parent, const wxString& title, const std::string& templateText, int prefix,
                              TelegramExportChoice& choice)
{
    ExportDialog dialog(parent, wxID_ANY, title, templateText, prefix);
    // On any result but OK the caller's choice is left untouched.
    if (dialog.ShowModal() != wxID_OK)
        return false;
    // GetSelectedFields returns a reference into the dialog, so the fields are copied before the
    // dialog goes out of scope.
    choice.fields = dialog.GetSelectedFields();
    choice.format = ExportFormatFromInt(dialog.GetFormat());
    choice.path = dialog.GetExportFile().utf8_string();
    choice.excludeEmpty = dialog.GetExcludeEmpty();
    choice.excludeIncomplete = dialog.GetExcludeIncomplete();
    return true;
}

} // namespace qvx::protocol
